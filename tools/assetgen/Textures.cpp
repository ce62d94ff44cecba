#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "AssetGen.h"

// Our own copy of the writer, file-local, so that the tool never clashes with
// another stb implementation linked into the engine.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace assetgen {

namespace {

// Channels run from 0 to 255, not 0 to 1, and alpha is straight, not multiplied into the colour.
// Nothing limits them here: a value outside the range survives until Image::to8 clamps it.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 255;
};

Rgba rgb(float r, float g, float b, float a = 255) { return {r, g, b, a}; }
// Interpolates alpha along with the colour. t is not clamped, so a t outside 0 to 1 extrapolates
// past x or y; callers that need a hard limit clamp t first.
Rgba mix(Rgba x, Rgba y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
// Alpha stays as it is, so brightening or darkening never changes transparency. A k above 1 can
// push a channel past 255, which is cut off when the pixel is stored.
Rgba shade(Rgba c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

class Image {
public:
    Image(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w * h * 4), 0) {}
    int w() const { return w_; }
    int h() const { return h_; }
    void set(int x, int y, Rgba c) {
        auto* p = &px_[static_cast<size_t>((y * w_ + x) * 4)];
        p[0] = to8(c.r);
        p[1] = to8(c.g);
        p[2] = to8(c.b);
        p[3] = to8(c.a);
    }
    template <class F>
    void paint(F f) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) set(x, y, f(x, y));
    }
    void save(const std::filesystem::path& path) const {
        // Encoded in memory: stb's own file writer does not say when a write fails.
        std::string png;
        auto append = [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
        };
        if (!stbi_write_png_to_func(append, &png, w_, h_, 4, px_.data(), w_ * 4))
            throw std::runtime_error("cannot encode " + path.string());
        std::ofstream out(path, std::ios::binary);
        out.write(png.data(), static_cast<std::streamsize>(png.size()));
        out.close();
        if (!out) throw std::runtime_error("cannot write " + path.string());
    }

private:
    // Rounds before clamping, and clamps before narrowing, because a cast alone would wrap: 127.5
    // becomes 128, 300 becomes 255 and -3 becomes 0.
    static std::uint8_t to8(float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }
    int w_, h_;
    std::vector<std::uint8_t> px_;
};

// Value noise on a lattice, smooth enough for dirt, grass and grime.
float lattice(int x, int y, std::uint32_t seed) {
    // Hashes the cell and seed to a repeatable number. The arithmetic is unsigned on purpose:
    // overflow wraps by definition, whereas the same products in int would be undefined.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // Keeps 16 bits and divides by the largest 16-bit value, so the result covers 0 to 1 with both
    // ends included.
    return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}
// Wraps at `period` cells so tiles repeat without a seam.
float valueNoise(float x, float y, int period, std::uint32_t seed) {
    // floor, not a plain cast, keeps the fraction in 0 to 1 for negative coordinates too: -0.25
    // gives cell -1 and fraction 0.75, where a cast would give cell 0 and fraction -0.25.
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    // The remainder of a negative number is negative in C++, so the period is added and the
    // remainder taken again: with period 8, cell -1 becomes 7 and cell 8 becomes 0. The period
    // must be above zero.
    auto w = [&](int i) { return ((i % period) + period) % period; };
    float a = lattice(w(x0), w(y0), seed), b = lattice(w(x0 + 1), w(y0), seed);
    float c = lattice(w(x0), w(y0 + 1), seed), d = lattice(w(x0 + 1), w(y0 + 1), seed);
    // This curve is flat at 0 and 1, so neighbouring cells meet without a visible crease; plain
    // linear fractions would show the grid.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    // Bilinear blend of the four corners, multiplied out. With fx and fy both 1 the terms cancel
    // down to d, and with both 0 only a is left.
    return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

// ---- character skins: one column per part, v down the part ----------------

struct Outfit {
    Rgba skin, shirt, band, legs, shoes, hair, gear;
    bool zombie = true;
    bool bareShins = false;  // shorts and skirts
};

// Picks a flat colour by column and height, then adds grain and, for zombies, stains. The
// thresholds on v are fractions of the texture height from the top, so the models' texture
// coordinates have to agree with them.
Image characterSkin(const Outfit& o, std::uint32_t seed) {
    Image img(64, 64);
    Noise n(seed);
    img.paint([&](int x, int y) {
        // Integer scaling maps x to its column. The local position below uses the width divided by
        // kColumns, so the two line up only while kColumns divides the 64 pixel width evenly.
        int col = x * kColumns / img.w();
        float local = (static_cast<float>(x % (img.w() / kColumns)) + 0.5f) / (static_cast<float>(img.w()) / static_cast<float>(kColumns));
        // Measures at the pixel's centre, so v never reaches exactly 0 or 1. The hair limit of
        // 0.14 therefore covers rows 0 to 8, since 8.5 / 64 is 0.133 and 9.5 / 64 is 0.148.
        float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(img.h());
        Rgba c;
        switch (col) {
            case kHead:
                c = v < 0.14f ? o.hair : o.skin;
                if (v > 0.42f && v < 0.52f && local > 0.3f && local < 0.7f)
                    c = o.zombie ? rgb(150, 20, 20) : shade(o.skin, 0.55f);
                if (o.zombie && v > 0.72f && v < 0.8f && local > 0.35f && local < 0.65f) c = rgb(40, 10, 10);
                break;
            case kTorso:
                c = (v > 0.16f && v < 0.34f) ? o.band : o.shirt;
                break;
            case kArmL:
            case kArmR:
                c = v < 0.5f ? o.shirt : o.skin;
                if (o.zombie && v > 0.2f && v < 0.32f) c = o.band;  // armband: the horde's colour again
                break;
            case kLegL:
            case kLegR:
                // Shoes are tested first, so they win over bare shins: with bareShins set, skin
                // shows between 0.45 and 0.88 of the leg, and the leg colour only above that.
                c = v > 0.88f ? o.shoes : (o.bareShins && v > 0.45f ? o.skin : o.legs);
                break;
            case kHair:
                // Below the hair, the type accents every horde skin shares (see the zombie models).
                c = !o.zombie || v < 0.3f ? o.hair
                    : v < 0.47f           ? rgb(250, 250, 250)  // the healer's cross
                    : v < 0.64f           ? rgb(255, 225, 60)   // the shooter's muzzle flash
                    : v < 0.81f           ? rgb(255, 80, 30)    // the berserker's glow
                                          : rgb(200, 110, 255);  // the area attacker's spines
                break;
            default: c = o.gear; break;
        }
        // Called once for each pixel whatever its column, so editing the colour rules above does
        // not change how many values are drawn from n.
        float grain = 1 + 0.08f * n.signedUnit();
        c = shade(c, grain);
        // Zombies are torn and stained; keep the band readable.
        if (o.zombie && col != kHair && valueNoise(static_cast<float>(x) / 5, static_cast<float>(y) / 5, 13, seed) > 0.78f)
            c = mix(c, rgb(90, 10, 12), 0.55f);
        c.a = 255;
        return c;
    });
    return img;
}

// Tints the neutral clothes with the band colour so that a horde reads as one group: with a band
// red of 230, the shirt's red goes from 70 to 70 + 160 * 0.25 = 110. The zombie flag keeps its
// default of true.
Outfit horde(Rgba skin, Rgba band) {
    Outfit o;
    o.skin = skin;
    o.band = band;
    o.shirt = mix(rgb(70, 66, 60), band, 0.25f);
    o.legs = mix(rgb(50, 50, 58), band, 0.12f);
    o.shoes = rgb(35, 30, 28);
    o.hair = rgb(40, 36, 30);
    o.gear = mix(rgb(120, 110, 95), band, 0.35f);
    return o;
}

// ---- city ------------------------------------------------------------------

Image tileable(int size, std::uint32_t seed, Rgba base, Rgba alt, float cells, float grain) {
    Image img(size, size);
    Noise n(seed);
    // cells has to be a whole number of at least 1. The period is its integer part, so with 8
    // cells the texture's far edge falls on cell 8, which wraps to cell 0 and meets the next tile;
    // 8.5 would leave a seam.
    int period = static_cast<int>(cells);
    img.paint([&](int x, int y) {
        float fx = static_cast<float>(x) * cells / static_cast<float>(size);
        float fy = static_cast<float>(y) * cells / static_cast<float>(size);
        float t = 0.65f * valueNoise(fx, fy, period, seed) + 0.35f * valueNoise(fx * 2, fy * 2, period * 2, seed + 1);
        return shade(mix(base, alt, t), 1 + grain * n.signedUnit());
    });
    return img;
}

// Wall height fraction (0 at the ground, 1 at the top) of a row below the roof strip.
float wallHeight(int y, int h, int roofRows) {
    // For a 128 row facade with 4 roof rows, row 4 gives 1 - 0.5 / 124 = 0.996 and the bottom row
    // 127 gives 0.004, so both 0 and 1 stay out of reach.
    return 1 - (static_cast<float>(y - roofRows) + 0.5f) / static_cast<float>(h - roofRows);
}

// Filled by position in writeTextures. floors counts only the storeys above the ground floor,
// which has its own share of the height in ground.
struct FacadeStyle {
    Rgba wall, window, frame, roof;
    int floors;
    float ground;       // height fraction of the ground floor
    int windows;        // across
    bool shopFront = false;
    bool door = false;
    bool balconies = false;
};

// Tests each pixel from the roof down to the details, and the first match returns. The roof and
// wall branches each call the noise once, so adding a door or window does not alter the grain of
// the rest.
Image facade(int w, int h, const FacadeStyle& s, std::uint32_t seed) {
    constexpr int kRoofRows = 4;  // matches the models' roof strip (4 / 128 of a tall facade)
    // Scales the roof strip with the height: 128 rows give 4 and 64 rows give 2. The lower limit
    // of 2 applied below keeps a strip on shorter textures and must be the same in both places, or
    // the wall heights shift against the roof.
    int roofRows = kRoofRows * h / 128;
    Image img(w, h);
    Noise n(seed);
    img.paint([&](int x, int y) {
        if (y < std::max(roofRows, 2)) return shade(s.roof, 1 + 0.05f * n.signedUnit());
        float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
        float hgt = wallHeight(y, h, std::max(roofRows, 2));
        Rgba c = shade(s.wall, 1 + 0.06f * n.signedUnit());
        if (hgt < s.ground) {
            float g = hgt / s.ground;
            // Leaves out the middle, so the shop gets two panes, from 0.08 to 0.42 and from 0.58
            // to 0.92 of the width, with a pier of plain wall between them.
            if (s.shopFront && g > 0.1f && g < 0.8f && u > 0.08f && u < 0.92f && std::abs(u - 0.5f) > 0.08f)
                return (g < 0.14f || g > 0.76f) ? s.frame : shade(s.window, 1 + 0.3f * (g - 0.4f));
            if (s.door && g < 0.75f && std::abs(u - 0.5f) < 0.09f) return rgb(90, 55, 35);
            if (!s.door && !s.shopFront && g < 0.72f && std::abs(u - 0.5f) < 0.1f) return rgb(60, 60, 66);
            // The doubled abs mirrors one window to both sides of the door: the distance from the
            // centre must lie between 0.18 and 0.38, which gives 0.12 to 0.32 and 0.68 to 0.88 of
            // the width.
            if (s.door && g > 0.3f && g < 0.75f && std::abs(std::abs(u - 0.5f) - 0.28f) < 0.1f) return s.window;
            return c;
        }
        // Whole part is the storey, fraction is the height within it: with ground 0.2 and 5
        // floors, a height of 0.6 gives 0.4 / 0.8 * 5 = 2.5, halfway up the third storey above the
        // ground floor. Only reached when the height is at least ground.
        float f = (hgt - s.ground) / (1 - s.ground) * static_cast<float>(s.floors);
        float inFloor = f - std::floor(f);
        float cell = u * static_cast<float>(s.windows);
        float inCell = cell - std::floor(cell);
        bool window = inFloor > 0.25f && inFloor < 0.85f && inCell > 0.2f && inCell < 0.8f;
        if (window) {
            bool frame = inFloor < 0.3f || inFloor > 0.8f || inCell < 0.26f || inCell > 0.74f;
            // A few lit windows, fixed by the seed.
            bool lit = lattice(static_cast<int>(cell), static_cast<int>(f), seed) > 0.8f;
            return frame ? s.frame : (lit ? rgb(235, 215, 140) : shade(s.window, 0.9f + 0.25f * inFloor));
        }
        // Sits below the window, which starts at 0.25 of the storey, and is wider than it, so it
        // reads as a ledge under each opening.
        if (s.balconies && inFloor < 0.18f && inCell > 0.12f && inCell < 0.88f) return shade(s.frame, 0.8f);
        return c;
    });
    return img;
}

// ---- UI ----------------------------------------------------------------------

float roundedRectCoverage(float x, float y, float w, float h, float r) {
    float qx = std::max(std::abs(x - w / 2) - (w / 2 - r), 0.0f);
    float qy = std::max(std::abs(y - h / 2) - (h / 2 - r), 0.0f);
    float d = std::sqrt(qx * qx + qy * qy) - r;  // < 0 inside
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

// A rounded frame for nine-slicing: 96 texels square, cut 32 texels in from every side
// (the scenes' `border`), so each corner holds its whole curve. Drawn large and shown
// smaller (the scenes' `borderScale`), it stays sharp from phone to 4K screens.
constexpr int kFrameSide = 96;
Image slicedFrame(Rgba top, Rgba bottom, Rgba frame, float radius, float line) {
    Image img(kFrameSide, kFrameSide);
    const float side = static_cast<float>(kFrameSide);
    img.paint([&](int x, int y) {
        float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
        float outer = roundedRectCoverage(px, py, side, side, radius);
        float inner = roundedRectCoverage(px - line, py - line, side - 2 * line, side - 2 * line, radius - line);
        Rgba c = mix(frame, mix(top, bottom, py / side), inner);
        c.a *= outer;
        return c;
    });
    return img;
}

Image disc(int size, Rgba fill, Rgba rim, float rimWidth, float highlight) {
    Image img(size, size);
    // One pixel short of half the size, so that the soft edge fits inside the image instead of
    // being cut flat at the sides.
    float r = static_cast<float>(size) / 2 - 1;
    img.paint([&](int x, int y) {
        float dx = static_cast<float>(x) + 0.5f - static_cast<float>(size) / 2;
        float dy = static_cast<float>(y) + 0.5f - static_cast<float>(size) / 2;
        float d = std::sqrt(dx * dx + dy * dy);
        float cover = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
        // Goes from fill to rim over one pixel around r - rimWidth. For the 64 pixel knob r is 31
        // and the rim width 3, so the change runs from distance 27.5 to 28.5.
        float rimT = std::clamp(d - (r - rimWidth) + 0.5f, 0.0f, 1.0f);
        Rgba c = mix(fill, rim, rimT);
        // A soft light from the upper left, for the knob.
        float lift = highlight * std::clamp(1 - std::sqrt((dx + r * 0.35f) * (dx + r * 0.35f) +
                                                          (dy + r * 0.35f) * (dy + r * 0.35f)) / r, 0.0f, 1.0f);
        // The white takes the pixel's own alpha, so the highlight brightens a translucent disc
        // without making it more opaque. A highlight of 0 turns it off.
        c = mix(c, rgb(255, 255, 255, c.a), lift);
        c.a *= cover;
        return c;
    });
    return img;
}

// A gold coin seen face on: a darker rim, a struck inner ring and a raised bar in the
// middle, lit from the upper left so it reads as metal at icon size.
Image coin(int size) {
    Image img(size, size);
    const float half = static_cast<float>(size) / 2, r = half - 1;
    img.paint([&](int x, int y) {
        const float dx = static_cast<float>(x) + 0.5f - half, dy = static_cast<float>(y) + 0.5f - half;
        const float d = std::sqrt(dx * dx + dy * dy);
        const float cover = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
        Rgba c = mix(rgb(255, 222, 90), rgb(214, 140, 22), std::clamp((dx + dy) / (2 * r) + 0.5f, 0.0f, 1.0f));
        const float rim = std::clamp(d - r * 0.84f + 0.5f, 0.0f, 1.0f);
        c = mix(c, rgb(176, 104, 16), rim);
        const float ring = std::clamp(1.2f - std::abs(d - r * 0.66f), 0.0f, 1.0f);
        c = mix(c, rgb(190, 120, 20), ring * 0.8f);
        const bool bar = std::abs(dx) < r * 0.12f && std::abs(dy) < r * 0.38f;
        if (bar) c = mix(rgb(255, 236, 140), rgb(205, 135, 25), std::clamp(dx / (r * 0.24f) + 0.5f, 0.0f, 1.0f));
        const float shine = std::clamp(1 - std::sqrt((dx + r * 0.4f) * (dx + r * 0.4f) + (dy + r * 0.4f) * (dy + r * 0.4f)) /
                                               (r * 0.5f), 0.0f, 1.0f);
        c = mix(c, rgb(255, 255, 235), shine * 0.45f);
        c.a = 255 * cover;
        return c;
    });
    return img;
}

Image solid(int size, Rgba c) {
    Image img(size, size);
    img.paint([&](int, int) { return c; });
    return img;
}

Image palette() {
    // Empty braces still apply the default alpha of 255, so a swatch that gets no colour below
    // comes out opaque black, unlike the magenta cells past the last swatch.
    Rgba colours[kSwatches] = {};
    colours[kConcrete] = rgb(150, 148, 142);
    colours[kMetal] = rgb(60, 64, 70);
    colours[kWood] = rgb(140, 95, 55);
    colours[kBark] = rgb(90, 62, 40);
    colours[kLeaf] = rgb(80, 150, 60);
    colours[kLeafDark] = rgb(50, 110, 45);
    colours[kCarRed] = rgb(180, 40, 35);
    colours[kCarBlue] = rgb(40, 80, 170);
    colours[kGlass] = rgb(40, 55, 75);
    colours[kTyre] = rgb(25, 25, 28);
    colours[kLampLight] = rgb(255, 235, 160);
    colours[kBinGreen] = rgb(40, 90, 55);
    colours[kBrick] = rgb(150, 70, 50);
    colours[kPaint] = rgb(235, 235, 230);
    colours[kGold] = rgb(240, 190, 40);
    colours[kHealGreen] = rgb(60, 230, 90);
    colours[kBlood] = rgb(150, 10, 15);
    colours[kSpark] = rgb(255, 200, 80);
    colours[kArrow] = rgb(60, 230, 255);
    colours[kMarker] = rgb(255, 150, 30);
    colours[kBrass] = rgb(220, 170, 70);
    colours[kFenceDark] = rgb(45, 45, 40);
    colours[kStone] = rgb(190, 180, 160);
    colours[kHeadlight] = rgb(250, 250, 225);
    Image img(64, 64);
    img.paint([&](int x, int y) {
        // Numbers the 8 by 8 cells row by row: pixel (20, 9) is in column 2 of row 1, so it shows
        // swatch 10. The sheet has room for 64 swatches.
        int s = (y / 8) * 8 + x / 8;
        return s < kSwatches ? colours[s] : rgb(255, 0, 255);
    });
    return img;
}


// ---- crate screen ----------------------------------------------------------------

// Paints c over the pixel with `cover` (0..1) of it.
void over(Image& img, int x, int y, Rgba c, float cover, std::vector<Rgba>& px) {
    Rgba& d = px[static_cast<size_t>(y * img.w() + x)];
    float a = std::clamp(cover, 0.0f, 1.0f) * c.a / 255;
    float outA = a + d.a / 255 * (1 - a);
    // Both layers are transparent here, and the division by outA below would be by zero.
    if (outA <= 0) return;
    d = {(c.r * a + d.r * d.a / 255 * (1 - a)) / outA, (c.g * a + d.g * d.a / 255 * (1 - a)) / outA,
         (c.b * a + d.b * d.a / 255 * (1 - a)) / outA, outA * 255};
}

// A layered 128 x 128 picture: each layer a coverage function and a colour function.
struct Canvas128 {
    Image img{128, 128};
    std::vector<Rgba> px = std::vector<Rgba>(128 * 128, rgb(0, 0, 0, 0));
    template <class Cover, class Colour>
    void layer(Cover cover, Colour colour) {
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
                float c = cover(fx, fy);
                // Skips pixels outside the shape, so the colour function only has to make sense
                // where its layer covers something.
                if (c > 0) over(img, x, y, colour(fx, fy), c, px);
            }
    }
    Image done() {
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) img.set(x, y, px[static_cast<size_t>(y * 128 + x)]);
        return img;
    }
};

// Takes two opposite corners, not a size. The radius as seventh argument tells this overload from
// the sharp-edged one further down, so leaving it out still compiles but draws square corners.
float boxCover(float x, float y, float x0, float y0, float x1, float y1, float r) {
    return roundedRectCoverage(x - x0, y - y0, x1 - x0, y1 - y0, r) *
           static_cast<float>(x >= x0 - 1 && x <= x1 + 1 && y >= y0 - 1 && y <= y1 + 1);
}
float discCover(float x, float y, float cx, float cy, float r) {
    return std::clamp(r - std::hypot(x - cx, y - cy) + 0.5f, 0.0f, 1.0f);
}
// Inside a convex polygon given clockwise on screen, with a half-pixel soft edge.
float polyCover(float x, float y, const std::vector<std::pair<float, float>>& p) {
    // Keeps the smallest signed distance to any edge line, positive inside. With points in
    // anticlockwise order the signs flip and the shape vanishes.
    float d = 1e9f;
    for (size_t i = 0; i < p.size(); ++i) {
        auto [ax, ay] = p[i];
        auto [bx, by] = p[(i + 1) % p.size()];
        float ex = bx - ax, ey = by - ay, len = std::hypot(ex, ey);
        d = std::min(d, ((x - ax) * ey - (y - ay) * ex) / -len);
    }
    return std::clamp(d + 0.5f, 0.0f, 1.0f);
}

// body colours the planks and brace, dark the gaps between planks, trim the outer frame, and light
// the middle of the lid and the rivets.
struct CrateLook {
    Rgba body, dark, trim, light;
    bool rivets, gem;
};

// A crate seen from the front and a little above: lid, planks, a cross brace, trimmed corners.
Image cratePicture(const CrateLook& k, std::uint32_t seed) {
    Canvas128 c;
    // Shadow under it.
    c.layer([](float x, float y) { return std::clamp(1 - std::hypot((x - 64) / 56, (y - 118) / 8), 0.0f, 1.0f); },
            [](float, float) { return rgb(0, 0, 0, 110); });
    // Top face.
    c.layer([](float x, float y) { return polyCover(x, y, {{22, 30}, {106, 30}, {116, 44}, {12, 44}}); },
            [&](float x, float) { return mix(k.light, k.body, std::abs(x - 64) / 70); });
    // Front face with planks and grain.
    c.layer([](float x, float y) { return boxCover(x, y, 12, 44, 116, 116, 3); },
            [&, seed](float x, float y) {
                // The face is 72 rows high, so a plank height of 18 gives four, each starting with
                // a dark gap of 1.6 pixels.
                float plank = std::fmod(y - 44, 18.0f);
                // Stretches the noise more across than down, so the streaks run along the planks.
                // Together with the 0.85 below, brightness ranges from 0.85 to 1.10.
                float grain = valueNoise(x / 8, y / 3, 16, seed) * 0.25f;
                Rgba b = shade(k.body, 0.85f + grain);
                return plank < 1.6f ? k.dark : b;
            });
    // Diagonal brace.
    c.layer([](float x, float y) { return std::clamp(7 - std::abs((y - 44) - (x - 12) * 72 / 104) * 0.8f, 0.0f, 1.0f) *
                                          static_cast<float>(x > 14 && x < 114 && y > 46 && y < 114); },
            [&](float, float) { return shade(k.body, 1.12f); });
    // Frame: top band, bottom band and both posts.
    c.layer([](float x, float y) {
                bool band = (y >= 44 && y < 53) || (y > 107 && y <= 116);
                bool post = (x >= 12 && x < 23) || (x > 105 && x <= 116);
                // Hard edges are enough since the limits are whole numbers and samples lie at
                // pixel centres: bands come out 9 pixels high and posts 11 wide.
                return static_cast<float>((band || post) && x >= 12 && x <= 116 && y >= 44 && y <= 116);
            },
            [&](float x, float y) { return mix(k.trim, shade(k.trim, 0.7f), (y - 44) / 72 + std::abs(x - 64) / 400); });
    // The two x positions are the middles of the posts, which span 12 to 23 and 105 to 116. Rivets
    // come after the frame, which would otherwise cover them.
    if (k.rivets)
        for (float rx : {17.5f, 110.5f})
            for (float ry : {48.5f, 80.0f, 111.5f})
                c.layer([rx, ry](float x, float y) { return discCover(x, y, rx, ry, 2.6f); },
                        [&](float, float) { return k.light; });
    if (k.gem) {
        c.layer([](float x, float y) { return polyCover(x, y, {{64, 64}, {78, 80}, {64, 96}, {50, 80}}); },
                [](float x, float y) { return mix(rgb(255, 90, 200), rgb(150, 20, 120), (x + y - 114) / 60); });
        c.layer([](float x, float y) { return polyCover(x, y, {{64, 68}, {70, 76}, {64, 78}, {58, 76}}); },
                [](float, float) { return rgb(255, 220, 245, 200); });
    }
    // A soft highlight along the lid's edge.
    c.layer([](float x, float y) { return std::clamp(1.5f - std::abs(y - 44), 0.0f, 1.0f) * static_cast<float>(x > 12 && x < 116); },
            [&](float, float) { return rgb(255, 255, 255, 90); });
    return c.done();
}

// The three rewards: a bronze coin (common), a blue gem (rare), a golden crown on purple (epic).
Image rewardCommon() {
    Canvas128 c;
    c.layer([](float x, float y) { return discCover(x, y, 64, 64, 52); },
            [](float x, float y) { return mix(rgb(235, 160, 90), rgb(140, 80, 35), (x + y) / 256); });
    // A smaller disc over the first leaves a ring 10 pixels wide showing as the coin's rim.
    c.layer([](float x, float y) { return discCover(x, y, 64, 64, 42); },
            [](float x, float y) { return mix(rgb(210, 135, 70), rgb(170, 100, 45), (x + y) / 256); });
    // A five-pointed star embossed in the middle.
    std::vector<std::pair<float, float>> star;
    for (int i = 0; i < 10; ++i) {
        // Starts straight up at minus a quarter turn and advances by a tenth of a turn. With y
        // pointing down this runs clockwise, the order polyCover needs; even points are tips, odd
        // ones the notches.
        float a = -1.5708f + static_cast<float>(i) * 0.6283f;
        float r = i % 2 == 0 ? 30.0f : 12.0f;
        star.push_back({64 + r * std::cos(a), 66 + r * std::sin(a)});
    }
    // The star is not convex: draw it as five triangles and the inner pentagon.
    for (int i = 0; i < 10; i += 2) {
        auto tip = star[static_cast<size_t>(i)];
        // Adding 9 modulo 10 steps back one point and wraps, so tip 0 gets notch 9 on its left.
        // The right neighbour needs no wrap because i stops at 8.
        auto left = star[static_cast<size_t>((i + 9) % 10)];
        auto right = star[static_cast<size_t>(i + 1)];
        c.layer([=](float x, float y) { return polyCover(x, y, {left, tip, right}); },
                [](float, float) { return rgb(250, 200, 130); });
    }
    c.layer([=](float x, float y) { return polyCover(x, y, {star[1], star[3], star[5], star[7], star[9]}); },
            [](float, float) { return rgb(250, 200, 130); });
    c.layer([](float x, float y) { return discCover(x, y, 46, 42, 10); }, [](float, float) { return rgb(255, 240, 210, 90); });
    return c.done();
}

Image rewardRare() {
    Canvas128 c;
    const std::pair<float, float> top[] = {{34, 40}, {94, 40}, {114, 60}, {14, 60}};
    c.layer([&](float x, float y) { return polyCover(x, y, {top[0], top[1], top[2], top[3]}); },
            [](float x, float) { return mix(rgb(150, 220, 255), rgb(60, 150, 240), x / 128); });
    c.layer([](float x, float y) { return polyCover(x, y, {{14, 60}, {114, 60}, {64, 116}}); },
            [](float x, float y) { return mix(rgb(40, 120, 230), rgb(15, 50, 150), (y - 60) / 56 + (x - 64) / 200); });
    // Facets.
    c.layer([](float x, float y) { return polyCover(x, y, {{44, 60}, {84, 60}, {64, 116}}); },
            [](float, float) { return rgb(90, 170, 255, 150); });
    c.layer([](float x, float y) { return polyCover(x, y, {{50, 40}, {78, 40}, {84, 60}, {44, 60}}); },
            [](float, float) { return rgb(220, 245, 255, 170); });
    c.layer([](float x, float y) { return discCover(x, y, 40, 48, 4); }, [](float, float) { return rgb(255, 255, 255, 230); });
    return c.done();
}

Image rewardEpic() {
    Canvas128 c;
    c.layer([](float x, float y) { return discCover(x, y, 64, 64, 60); },
            [](float x, float y) { return mix(rgb(170, 70, 230), rgb(70, 20, 120), std::hypot(x - 64, y - 64) / 60); });
    // Crown: a band and three points, each point with a ball.
    c.layer([](float x, float y) { return boxCover(x, y, 30, 76, 98, 94, 3); },
            [](float, float y) { return mix(rgb(255, 225, 90), rgb(220, 150, 20), (y - 76) / 18); });
    // The points reach down to y 78, two pixels into the band that starts at 76, which leaves no
    // gap. Capturing px and py, which are structured bindings, in a lambda needs C++20.
    for (auto [px, py] : {std::pair{34.0f, 38.0f}, std::pair{64.0f, 30.0f}, std::pair{94.0f, 38.0f}}) {
        c.layer([=](float x, float y) { return polyCover(x, y, {{px, py}, {px + 16, 78}, {px - 16, 78}}); },
                [](float x, float) { return mix(rgb(255, 230, 110), rgb(230, 165, 30), x / 128); });
        c.layer([=](float x, float y) { return discCover(x, y, px, py - 2, 5); }, [](float, float) { return rgb(255, 245, 200); });
    }
    for (float gx : {46.0f, 64.0f, 82.0f})
        c.layer([=](float x, float y) { return discCover(x, y, gx, 85, 4); },
                [gx](float, float) { return gx == 64 ? rgb(60, 200, 255) : rgb(240, 40, 80); });
    return c.done();
}

// The gold frame that marks the prize slot of the reel, and the glow behind a prize.
Image prizeFrame() {
    Canvas128 c;
    // Multiplying by the complement of the inner box cuts a hole, leaving a ring 7 pixels wide on
    // the straight sides and a transparent centre.
    c.layer([](float x, float y) { return boxCover(x, y, 2, 2, 126, 126, 12) * (1 - boxCover(x, y, 9, 9, 119, 119, 7)); },
            [](float x, float y) { return mix(rgb(255, 235, 120), rgb(225, 160, 30), (x + y) / 256); });
    return c.done();
}

Image prizeGlow() {
    Canvas128 c;
    c.layer([](float x, float y) {
                float d = std::hypot(x - 64, y - 64) / 64;
                // Eight turns of the cosine per circle make eight rays. The count has to be whole,
                // or a seam would show on the left, where atan2 jumps from one end of its range to
                // the other.
                float rays = 0.5f + 0.5f * std::cos(std::atan2(y - 64, x - 64) * 8);
                return std::clamp((1 - d) * (0.55f + 0.45f * rays), 0.0f, 1.0f);
            },
            [](float, float) { return rgb(255, 220, 110, 200); });
    return c.done();
}

template <class Save>
void writeCrateArt(Save& save) {
    // The crate cards, the reel's window and the prize panel: sliced frames, shown at one canvas unit a texel.
    save("crate_card", slicedFrame(rgb(44, 52, 66), rgb(26, 30, 40), rgb(120, 135, 160), 28, 6));
    save("crate_window", slicedFrame(rgb(20, 24, 32), rgb(34, 40, 52), rgb(150, 125, 60), 18, 5));
    save("crate_prize_panel", slicedFrame(rgb(48, 44, 70), rgb(26, 24, 40), rgb(230, 190, 80), 30, 7));
    save("crate_wood", cratePicture({rgb(160, 110, 62), rgb(90, 58, 30), rgb(110, 74, 40), rgb(205, 160, 105), false, false}, 61));
    save("crate_iron", cratePicture({rgb(120, 135, 150), rgb(60, 68, 80), rgb(80, 90, 104), rgb(200, 210, 222), true, false}, 62));
    save("crate_gold", cratePicture({rgb(235, 185, 60), rgb(150, 100, 20), rgb(190, 130, 30), rgb(255, 235, 150), true, true}, 63));
    save("reward_common", rewardCommon());
    save("reward_rare", rewardRare());
    save("reward_epic", rewardEpic());
    save("crate_frame", prizeFrame());
    save("crate_glow", prizeGlow());
}

// ---- house adverts ------------------------------------------------------------

float circleCover(float x, float y, float cx, float cy, float r) {
    return std::clamp(r - std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) + 0.5f, 0.0f, 1.0f);
}
// Sharp-cornered counterpart of the rounded box: the distance to the nearest side decides, with
// half a pixel of softness.
float boxCover(float x, float y, float x0, float y0, float x1, float y1) {
    return std::clamp(std::min({x - x0, x1 - x, y - y0, y1 - y}) + 0.5f, 0.0f, 1.0f);
}

// A 2:1 poster: a night street with the five zombie types shambling right,
// each showing its attack (bite, shot, berserk glow, heal cross, area ring);
// the reward poster adds a heap of coins.
Image advertArt(Rgba skyTop, Rgba skyBottom, bool coins, std::uint32_t seed) {
    const int W = 512, H = 256;
    const float ground = 206;
    const Rgba typeColour[5] = {rgb(120, 170, 80), rgb(60, 180, 200), rgb(220, 60, 50), rgb(150, 230, 90),
                                rgb(170, 90, 220)};
    Image img(W, H);
    // Builds each pixel from back to front: sky, moon, skyline, street, the five figures, coins
    // and the border. Each step mixes over the result so far, so their order decides what hides
    // what.
    img.paint([&](int ix, int iy) {
        const float x = static_cast<float>(ix) + 0.5f, y = static_cast<float>(iy) + 0.5f;
        Rgba c = mix(skyTop, skyBottom, y / ground);
        c = mix(c, rgb(250, 245, 215), circleCover(x, y, 430, 58, 30));  // the moon
        // Skyline.
        int block = ix / 37;
        // Smaller y is higher up, so a low hash makes a tall building. Roofs fall between 96 and
        // 166, below the moon, whose lower edge is at 88.
        float roof = 96 + 70 * lattice(block, 3, seed);
        if (y > roof && y < ground) {
            c = rgb(28, 30, 40);
            bool window = (ix % 37) > 6 && (ix % 37) < 30 && (iy % 18) > 6 && (iy % 18) < 13 &&
                          lattice(ix / 8, iy / 18, seed + 7) > 0.7f;
            if (window) c = rgb(235, 205, 110);
        }
        if (y >= ground) c = mix(rgb(48, 46, 50), rgb(30, 28, 32), (y - ground) / (H - ground));
        for (int t = 0; t < 5; ++t) {
            const float cx = 62 + 90 * static_cast<float>(t), feet = ground + 20;
            const Rgba body = typeColour[t];
            float cover = 0;
            // Taking the maximum joins the body parts into one silhouette, so overlaps do not show
            // as seams.
            cover = std::max(cover, circleCover(x, y, cx + 4, feet - 118, 17));                    // head
            cover = std::max(cover, boxCover(x, y, cx - 16, feet - 100, cx + 16, feet - 44));       // torso
            cover = std::max(cover, boxCover(x, y, cx - 14, feet - 46, cx - 3, feet));              // legs
            cover = std::max(cover, boxCover(x, y, cx + 4, feet - 46, cx + 15, feet));
            cover = std::max(cover, boxCover(x, y, cx, feet - 96, cx + 44, feet - 86));              // arms, reaching
            cover = std::max(cover, boxCover(x, y, cx, feet - 80, cx + 40, feet - 70));
            // The effect is mixed into the background first and the body goes over it, so glows
            // and rings appear behind their own figure.
            Rgba effect = c;
            if (t == 1) {  // shots flying ahead
                for (int k = 0; k < 3; ++k)
                    effect = mix(effect, rgb(255, 220, 90), circleCover(x, y, cx + 56 + 12.0f * k, feet - 92, 3.5f));
            } else if (t == 2) {  // berserk glow
                float d = std::sqrt((x - cx) * (x - cx) + (y - (feet - 70)) * (y - (feet - 70)));
                effect = mix(effect, rgb(255, 40, 30), std::clamp(1 - std::abs(d - 62) / 8, 0.0f, 1.0f) * 0.8f);
            } else if (t == 3) {  // heal cross above the head
                float k = std::max(boxCover(x, y, cx - 3, feet - 162, cx + 9, feet - 138),
                                   boxCover(x, y, cx - 9, feet - 156, cx + 15, feet - 144));
                effect = mix(effect, rgb(60, 240, 90), k);
            } else if (t == 4) {  // area ring at the feet
                float dx = (x - cx) / 44, dy = (y - feet) / 10;
                float d = std::sqrt(dx * dx + dy * dy);
                effect = mix(effect, rgb(200, 120, 255), std::clamp(1 - std::abs(d - 1) * 6, 0.0f, 1.0f));
            }
            // Darkens the body downwards: the factor is 1 at 130 pixels above the feet and 0.75 at
            // the feet.
            c = mix(effect, shade(body, 0.75f + 0.25f * (1 - (y - (feet - 130)) / 130)), cover);
            // Eyes.
            c = mix(c, rgb(255, 250, 200), circleCover(x, y, cx + 11, feet - 121, 3));
        }
        if (coins) {
            for (int k = 0; k < 9; ++k) {
                // Coins 0 to 4 form the lower row, and 5 to 8 the upper one, shifted by half a
                // step and 10 pixels higher: coin 6 sits at 226 + 14 + 7 = 247 across and 36 down.
                // Later coins overlap earlier ones.
                float cx = 226 + 14.0f * static_cast<float>(k % 5) + 7.0f * static_cast<float>(k / 5);
                float cy = 46 - 10.0f * static_cast<float>(k / 5);
                float cover = circleCover(x, y, cx, cy, 12);
                c = mix(c, mix(rgb(250, 205, 60), rgb(190, 130, 20), (y - cy + 12) / 24), cover);
                // Multiplying by the coin's own coverage keeps the glint from spilling outside it.
                c = mix(c, rgb(255, 240, 150), circleCover(x, y, cx - 3, cy - 4, 3) * cover);
            }
        }
        // A soft frame, so the poster reads as a card on the dark screen.
        float edge = std::min({x, static_cast<float>(W) - x, y, static_cast<float>(H) - y});
        if (edge < 6) c = mix(rgb(240, 240, 240), c, edge / 6);
        return c;
    });
    return img;
}


}  // namespace

// Sound off: a speaker crossed out in red, on a dark rounded tile that reads over any screen.
Image mutedIcon() {
    Canvas128 c;
    c.layer([](float x, float y) { return boxCover(x, y, 6, 6, 122, 122, 26); }, [](float, float) { return rgb(16, 18, 24, 215); });
    c.layer([](float x, float y) { return boxCover(x, y, 6, 6, 122, 122, 26) * (1 - boxCover(x, y, 10, 10, 118, 118, 22)); },
            [](float, float) { return rgb(235, 235, 240); });
    const std::vector<std::pair<float, float>> cone = {{50, 50}, {84, 26}, {84, 102}, {50, 78}};
    c.layer([&](float x, float y) { return std::max(boxCover(x, y, 30, 50, 52, 78, 3), polyCover(x, y, cone)); },
            [](float, float) { return rgb(240, 240, 245); });
    // The slash, corner to corner, with a dark rim so it stays apart from the speaker.
    auto slash = [](float x, float y, float half) {
        float d = std::abs((x - y)) / std::sqrt(2.0f);
        float along = (x + y) / std::sqrt(2.0f);
        return std::clamp(half - d + 0.5f, 0.0f, 1.0f) * static_cast<float>(along > 40 && along < 141);
    };
    c.layer([&](float x, float y) { return slash(x, y, 10); }, [](float, float) { return rgb(16, 18, 24); });
    c.layer([&](float x, float y) { return slash(x, y, 6); }, [](float, float) { return rgb(230, 50, 45); });
    return c.done();
}

// The home-screen icon: a green zombie head on a night-blue tile, drawn to the edges so
// launchers may mask it to any shape (the head keeps inside the middle 80 %).
Image appIcon(int size) {
    Image img(size, size);
    const float k = static_cast<float>(size) / 512.0f;
    img.paint([&](int ix, int iy) {
        const float x = (static_cast<float>(ix) + 0.5f) / k, y = (static_cast<float>(iy) + 0.5f) / k;
        Rgba c = mix(rgb(24, 30, 66), rgb(70, 36, 78), y / 512);
        const float px = 1 / k;  // one pixel, in the 512 drawing's units
        auto cover = [&](float d) { return std::clamp(d / px + 0.5f, 0.0f, 1.0f); };
        auto ellipse = [&](float cx, float cy, float rx, float ry) {
            float dx = (x - cx) / rx, dy = (y - cy) / ry;
            return cover((1 - std::sqrt(dx * dx + dy * dy)) * std::min(rx, ry));
        };
        const float head = ellipse(256, 250, 150, 170);
        c = mix(c, mix(rgb(150, 225, 80), rgb(80, 150, 45), (y - 80) / 340), head);
        // Sunken eyes with a pale glint, and a jagged mouth.
        for (float ex : {196.0f, 316.0f}) {
            c = mix(c, rgb(20, 30, 15), ellipse(ex, 225, 38, 30) * head);
            c = mix(c, rgb(235, 240, 200), ellipse(ex + 8, 220, 10, 10) * head);
        }
        const float tooth = std::abs(std::fmod(x, 36.0f) - 18) * 0.9f;
        const float mouth = cover(std::min({x - 176, 336 - x, y - 318, 356 - tooth - y}));
        c = mix(c, rgb(40, 15, 20), mouth * head);
        return c;
    });
    return img;
}

int writeTextures(const std::filesystem::path& root) {
    auto dir = root / "textures";
    std::filesystem::create_directories(dir);
    stbi_write_png_compression_level = 9;
    int count = 0;
    auto save = [&](const std::string& name, const Image& img) {
        img.save(dir / (name + ".png"));
        ++count;
    };

    // Hordes: the player a toxic lime no civilian wears, with a teal band; rivals each own a
    // colour. The bands were picked so that any two hordes stay apart (CIELAB distance at least
    // 24) for normal sight and as protanopes, deuteranopes and tritanopes see them; in the
    // order the levels bring them in, the first few furthest apart. The old set (red, blue,
    // purple, orange, cyan, white, pink) came down to 6 between cyan and the player's teal
    // for a tritanope, and orange beside red was muddy for everyone.
    save("skin_player", characterSkin(horde(rgb(125, 225, 45), rgb(0, 235, 190)), 1));
    constexpr int kRivals = 9;  // gameManage.hordeColor in tools/citygen repeats them
    const Rgba rivalBand[kRivals] = {rgb(238, 85, 255), rgb(187, 34, 51),   rgb(102, 85, 153),
                                     rgb(255, 255, 153), rgb(153, 68, 102), rgb(204, 153, 221),
                                     rgb(221, 153, 102), rgb(102, 51, 255), rgb(238, 0, 0)};
    for (int i = 0; i < kRivals; ++i) {
        // Half the band in the skin: the whole body, not only the armband, says whose it is.
        Rgba skin = mix(rgb(135, 140, 125), rivalBand[i], 0.5f);
        save("skin_rival" + std::to_string(i), characterSkin(horde(skin, rivalBand[i]), 10u + static_cast<unsigned>(i)));
    }

    Outfit man{rgb(225, 180, 150), rgb(60, 100, 170), rgb(60, 100, 170), rgb(60, 60, 66), rgb(30, 25, 22),
               rgb(85, 55, 30), rgb(60, 100, 170), false};
    Outfit woman{rgb(235, 195, 165), rgb(190, 50, 70), rgb(190, 50, 70), rgb(70, 40, 80), rgb(40, 20, 25),
                 rgb(220, 180, 90), rgb(70, 40, 80), false, true};
    Outfit child{rgb(210, 160, 120), rgb(240, 200, 40), rgb(240, 200, 40), rgb(50, 120, 70), rgb(200, 50, 40),
                 rgb(30, 25, 20), rgb(50, 120, 70), false, true};
    Outfit elder{rgb(230, 200, 180), rgb(130, 95, 60), rgb(130, 95, 60), rgb(180, 165, 130), rgb(60, 40, 30),
                 rgb(70, 70, 75), rgb(130, 95, 60), false};
    save("civ0", characterSkin(man, 20));
    save("civ1", characterSkin(woman, 21));
    save("civ2", characterSkin(child, 22));
    save("civ3", characterSkin(elder, 23));

    save("blood_red", solid(4, rgb(200, 20, 20)));
    save("blood_green", solid(4, rgb(40, 200, 60)));
    save("blood_black", solid(4, rgb(15, 15, 15)));
    save("white", solid(4, rgb(255, 255, 255)));

    save("ground", tileable(64, 30, rgb(105, 85, 60), rgb(140, 120, 90), 8, 0.06f));
    save("grass", tileable(64, 31, rgb(55, 115, 45), rgb(95, 160, 60), 8, 0.12f));
    {
        // The top rows are white road paint for the crossing's stripes.
        Image asphalt = tileable(64, 32, rgb(52, 52, 56), rgb(78, 78, 82), 16, 0.1f);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 64; ++x) asphalt.set(x, y, rgb(235, 235, 228));
        save("asphalt", asphalt);
    }
    {
        Image slabs = tileable(64, 33, rgb(160, 158, 150), rgb(190, 188, 180), 8, 0.05f);
        for (int i = 0; i < 64; ++i)
            for (int k : {0, 16, 32, 48}) {
                slabs.set(i, k, rgb(120, 118, 112));
                slabs.set(k, i, rgb(120, 118, 112));
            }
        save("sidewalk", slabs);
    }

    save("building_a", facade(64, 128, {rgb(120, 130, 140), rgb(60, 90, 120), rgb(200, 205, 210), rgb(70, 72, 76),
                                         8, 0.125f, 4}, 40));
    save("building_b", facade(64, 64, {rgb(150, 75, 55), rgb(70, 100, 120), rgb(235, 230, 220), rgb(95, 95, 100),
                                        1, 0.5f, 3, true}, 41));
    save("building_c", facade(64, 128, {rgb(205, 190, 160), rgb(70, 85, 100), rgb(240, 240, 235), rgb(110, 105, 100),
                                         5, 0.2f, 3, false, false, true}, 42));
    save("building_d", facade(64, 64, {rgb(235, 225, 200), rgb(80, 110, 140), rgb(250, 250, 250), rgb(160, 70, 50),
                                        1, 1.0f, 2, false, true}, 43));

    // Panels are opaque: nothing behind one (horde counts, a shade's word) shows through.
    save("ui_panel", slicedFrame(rgb(34, 38, 48), rgb(20, 22, 28), rgb(120, 130, 148), 26, 6));
    save("ui_button", slicedFrame(rgb(112, 182, 92), rgb(56, 116, 46), rgb(232, 242, 222), 26, 6));
    save("ui_button_pressed", slicedFrame(rgb(40, 85, 35), rgb(70, 125, 60), rgb(200, 210, 190), 26, 6));
    {
        Image fill(16, 16);  // white, tinted by the bar's colour; light top edge
        fill.paint([](int, int y) { return mix(rgb(255, 255, 255), rgb(200, 200, 200), static_cast<float>(y) / 15); });
        save("ui_bar_fill", fill);
    }
    save("joystick_base", disc(128, rgb(20, 20, 24, 70), rgb(230, 230, 235, 170), 5, 0));
    save("ui_coin", coin(64));
    save("joystick_knob", disc(64, rgb(210, 215, 220, 210), rgb(140, 145, 150, 230), 3, 0.35f));
    save("props", palette());
    save("ad_horde", advertArt(rgb(20, 24, 60), rgb(90, 50, 90), false, 50));
    save("ad_reward", advertArt(rgb(15, 40, 45), rgb(80, 90, 40), true, 51));
    writeCrateArt(save);
    save("icon_muted", mutedIcon());

    // The browser build's web-app icons, served beside the page rather than packed with the assets.
    std::filesystem::create_directories(root / "web");
    for (int size : {192, 512}) {
        appIcon(size).save(root / "web" / ("icon-" + std::to_string(size) + ".png"));
        ++count;
    }
    return count;
}

}  // namespace assetgen
