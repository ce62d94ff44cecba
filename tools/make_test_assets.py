#!/usr/bin/env python3
"""Writes the small stand-in assets the renderer's tests and demo scene use:
a unit cube, a six-part box figure (the part names and pivots characters use),
and a checker texture. Run from the repository root; the output is committed."""
import json
import struct
import zlib

FACES = [((1, 0, 0), (0, 1, 0)), ((-1, 0, 0), (0, 1, 0)), ((0, 1, 0), (1, 0, 0)),
         ((0, -1, 0), (1, 0, 0)), ((0, 0, 1), (0, 1, 0)), ((0, 0, -1), (0, 1, 0))]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def box(name, center, size, pivot):
    pos, nrm, uvs, idx = [], [], [], []
    half = [s / 2 for s in size]
    for n, u in FACES:
        v = cross(n, u)
        base = len(pos) // 3
        for cu, cv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            for k in range(3):
                pos.append(round(center[k] + (n[k] + u[k] * cu + v[k] * cv) * half[k], 4))
            nrm.extend(n)
            uvs.extend(((cu + 1) / 2, (cv + 1) / 2))
        idx.extend(base + i for i in (0, 1, 2, 0, 2, 3))
    return {"name": name, "pivot": list(pivot), "positions": pos, "normals": nrm, "uvs": uvs, "indices": idx}


def write_model(path, parts):
    with open(path, "w") as f:
        json.dump({"parts": parts}, f, separators=(",", ":"))
        f.write("\n")


def write_png(path, w, h, pixel):
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(w)) for y in range(h))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


write_model("assets/models/test_cube.json", [box("body", (0, 0, 0), (1, 1, 1), (0, 0, 0))])
write_model("assets/models/test_figure.json", [
    box("legL", (-0.12, 0.4, 0), (0.16, 0.8, 0.2), (-0.12, 0.8, 0)),
    box("legR", (0.12, 0.4, 0), (0.16, 0.8, 0.2), (0.12, 0.8, 0)),
    box("torso", (0, 1.1, 0), (0.45, 0.6, 0.25), (0, 0.8, 0)),
    box("head", (0, 1.58, 0), (0.28, 0.3, 0.28), (0, 1.4, 0)),
    box("armL", (-0.3, 1.1, 0), (0.12, 0.56, 0.14), (-0.3, 1.36, 0)),
    box("armR", (0.3, 1.1, 0), (0.12, 0.56, 0.14), (0.3, 1.36, 0)),
])
write_png("assets/textures/test_checker.png", 64, 64,
          lambda x, y: (150, 160, 150) if ((x // 8) + (y // 8)) % 2 else (110, 122, 110))
