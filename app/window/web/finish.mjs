// Run after each link of the browser build: `node finish.mjs BUILD_DIR SOURCE_DIR`.
// Puts the page's files beside the game's, writes the service worker and the page
// stamped with a hash of everything served (so a changed file means a new cache), and
// pre-compresses each file (brotli and gzip) for serve.mjs or any host that sends
// FILE.br / FILE.gz as they are.
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const [out, source] = process.argv.slice(2).map((p) => path.resolve(p));
const page = path.join(source, 'app', 'window', 'web');
const icons = path.join(source, 'assets', 'web');

fs.copyFileSync(path.join(page, 'manifest.webmanifest'), path.join(out, 'manifest.webmanifest'));
for (const f of fs.readdirSync(icons)) fs.copyFileSync(path.join(icons, f), path.join(out, f));

// The threaded build packs the same assets: one copy is served to both.
const mtData = path.join(out, 'shamble-mt.data');
if (fs.existsSync(mtData)) {
  if (!fs.readFileSync(mtData).equals(fs.readFileSync(path.join(out, 'shamble.data'))))
    throw new Error('finish.mjs: the threaded build packed other assets than the one-thread build; rebuild both');
  fs.rmSync(mtData);
}

// The one-thread build, and the threaded one where it was built beside it.
const game = ['shamble.js', 'shamble.wasm', 'shamble.data', 'shamble-mt.js', 'shamble-mt.wasm', 'shamble-mt.worker.js']
  .filter((f) => fs.existsSync(path.join(out, f)));
for (const f of ['shamble.js', 'shamble.wasm', 'shamble.data'])
  if (!game.includes(f)) throw new Error(`finish.mjs: no ${f} in ${out}`);
const served = ['manifest.webmanifest', ...fs.readdirSync(icons), ...game];

const hash = crypto.createHash('sha256');
const sizes = {};
for (const f of served) {
  const bytes = fs.readFileSync(path.join(out, f));
  sizes[f] = bytes.length;
  hash.update(f + '\0').update(bytes);
}
// page.js goes inside the page: its downloads start one round trip sooner.
const script = fs.readFileSync(path.join(page, 'page.js'), 'utf8');
const template = fs.readFileSync(path.join(page, 'index.html'), 'utf8');
if (!template.includes('<script src="page.js"></script>') || script.includes('</script'))
  throw new Error('finish.mjs: index.html must load page.js with <script src="page.js"></script>, and page.js hold no </script');
hash.update(template).update(script);
const version = hash.digest('hex').slice(0, 16);

// The page learns the files' sizes (the loading bar counts their bytes) and the version.
const build = JSON.stringify({ version, sizes });
if (!template.includes('/*@BUILD@*/null')) throw new Error('finish.mjs: index.html has no /*@BUILD@*/null');
fs.writeFileSync(path.join(out, 'index.html'), template.replace('/*@BUILD@*/null', () => build)
  .replace('<script src="page.js"></script>', () => '<script>\n' + script + '</script>'));
fs.rmSync(path.join(out, 'page.js'), { force: true });
const sw = fs.readFileSync(path.join(page, 'sw.js'), 'utf8')
  .replace('@VERSION@', version).replace('@FILES@', JSON.stringify(['./', ...served]));
fs.writeFileSync(path.join(out, 'sw.js'), sw);

// Compressed copies, remade only when the file is newer than its copy.
const compressible = (f) => !f.endsWith('.png');
for (const f of ['index.html', 'sw.js', ...served].filter(compressible)) {
  const file = path.join(out, f);
  const stamp = fs.statSync(file).mtimeMs;
  const stale = (copy) => !fs.existsSync(copy) || fs.statSync(copy).mtimeMs < stamp;
  let bytes = null;
  const read = () => (bytes ??= fs.readFileSync(file));
  if (stale(file + '.br'))
    fs.writeFileSync(file + '.br', zlib.brotliCompressSync(read(), { params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_LGWIN]: 24,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: read().length } }));
  if (stale(file + '.gz')) fs.writeFileSync(file + '.gz', zlib.gzipSync(read(), { level: 9 }));
}
const mb = (n) => (n / 1048576).toFixed(2);
const br = (f) => fs.statSync(path.join(out, f + '.br')).size;
console.log(`web: version ${version}; ` + game.filter(compressible)
  .map((f) => `${f} ${mb(sizes[f])} MB (br ${mb(br(f))})`).join(', '));
