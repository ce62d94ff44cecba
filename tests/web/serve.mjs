// Serves the browser build on 127.0.0.1 only: `node serve.mjs DIR [PORT]`.
// The browser test imports serve() and uses a free port.
// Each file goes out pre-compressed where the build made a copy the browser accepts
// (FILE.br, else FILE.gz), with the cross-origin isolation headers that let the page
// share memory with its worker threads; `isolate: false` plays a host that cannot send
// them, where the page falls back to its one-thread build.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};
const SERVED = new Set(Object.keys(TYPES));
const ENCODINGS = [['br', '.br'], ['gzip', '.gz']];

// The encodings the request accepts (a q=0 refuses one).
function accepted(header) {
  const ok = new Set();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (name && !(q && Number(q.slice(2)) === 0)) ok.add(name);
  }
  return ok;
}

export function serve(root, port = 0, { isolate = true } = {}) {
  const base = path.resolve(root);
  const server = http.createServer((req, res) => {
    let name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(base, path.normalize(name));
    // Only the page's own files: nothing outside the folder, nothing of the build's.
    if (!file.startsWith(base + path.sep) || path.dirname(file) !== base || !SERVED.has(path.extname(file))) {
      res.writeHead(404).end();
      return;
    }
    const headers = { 'Content-Type': TYPES[path.extname(file)], 'Cache-Control': 'no-cache', 'Vary': 'Accept-Encoding' };
    if (isolate) {
      headers['Cross-Origin-Opener-Policy'] = 'same-origin';
      headers['Cross-Origin-Embedder-Policy'] = 'require-corp';
      headers['Cross-Origin-Resource-Policy'] = 'same-origin';
    }
    const ok = accepted(req.headers['accept-encoding']);
    const [encoding, suffix] = ENCODINGS.find(([e, s]) => ok.has(e) && fs.existsSync(file + s)) || [null, ''];
    if (encoding) headers['Content-Encoding'] = encoding;
    fs.stat(file + suffix, (err, st) => {
      if (err || !st.isFile()) { res.writeHead(404).end(); return; }
      // A revalidation of an unchanged file (the service worker's, a reload's) costs no body.
      headers['ETag'] = `"${st.size.toString(36)}-${Math.round(st.mtimeMs).toString(36)}${suffix}"`;
      if (req.headers['if-none-match'] === headers['ETag']) { res.writeHead(304, headers).end(); return; }
      headers['Content-Length'] = st.size;
      res.writeHead(200, headers);
      if (req.method === 'HEAD') { res.end(); return; }
      fs.createReadStream(file + suffix).pipe(res);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve({ server, url: `http://127.0.0.1:${server.address().port}/` }));
  });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const root = process.argv[2] || 'build-web';
  if (!fs.existsSync(path.join(root, 'index.html')) || !fs.existsSync(path.join(root, 'shamble.wasm'))) {
    console.error(`shamble: no browser build in ${root}; run make web`);
    process.exit(1);
  }
  const { url } = await serve(root, Number(process.argv[3] || 8018));
  console.log(`Shamble is served at ${url}  (Ctrl+C stops)`);
  console.log(`  the bot plays: ${url}?autoplay    straight to the level: ${url}?scene=game`);
}
