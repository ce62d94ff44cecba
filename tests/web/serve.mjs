// Serves the browser build on 127.0.0.1 only: `node serve.mjs DIR [PORT]`.
// The browser test imports serve() and uses a free port.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
};
const SERVED = new Set(Object.keys(TYPES));

export function serve(root, port = 0) {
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
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) { res.writeHead(404).end(); return; }
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)], 'Content-Length': st.size, 'Cache-Control': 'no-cache' });
      fs.createReadStream(file).pipe(res);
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
