// The browser build in a real browser: Debian's chromium, headless, driven by
// playwright-core (which downloads no browser), the page served on 127.0.0.1.
//   node browser-test.mjs WEB_BUILD_DIR [NATIVE_BINARY]
// 1. The level plays with the bot in the window build; a screenshot shows the
//    city, the HUD texts in their colours and the units.
// 2. A seeded headless minute in the page gives the native binary's report, and
//    the same wasm under node gives it too, also over a whole level.
// 3. The progress that level stored survives closing and reopening the browser.
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { serve } from './serve.mjs';

const webDir = path.resolve(process.argv[2] || 'build-web');
const native = process.argv[3] ? path.resolve(process.argv[3]) : '';
const require = createRequire(path.join(webDir, 'npm', 'package.json'));
const { chromium } = require('playwright-core');

const outDir = path.join(webDir, 'test-web');
fs.rmSync(outDir, { recursive: true, force: true });
fs.mkdirSync(outDir, { recursive: true });
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'shamble-chromium-'));

let passed = 0, failed = 0;
function check(name, ok, detail = '') {
  if (ok) passed++; else failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ': ' + detail : ''}`);
}

function onPath(name) {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const file = path.join(dir, name);
    try { fs.accessSync(file, fs.constants.X_OK); return file; } catch { /* next */ }
  }
  return '';
}

const executablePath = onPath('chromium') || onPath('chromium-browser');
if (!executablePath) {
  console.error('shamble: no chromium on PATH (scripts/setup-web.sh installs it)');
  process.exit(1);
}

function launch() {
  return chromium.launchPersistentContext(profile, {
    executablePath,
    headless: true,
    // The sandbox cannot start as root; everyone else keeps it.
    chromiumSandbox: process.getuid() !== 0,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
    viewport: { width: 960, height: 540 },
  });
}

async function open(context, url, errors) {
  const page = await context.newPage();
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.goto(url);
  await page.waitForFunction(() => window.Module && window.Module.started, null, { timeout: 60000 });
  return page;
}

// The screenshot's pixels, counted by kind in the page's own 2D canvas.
async function classify(page, png) {
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width; c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    const n = { all: 0, sky: 0, asphalt: 0, hudWhite: 0, coinYellow: 0, units: 0, black: 0 };
    for (let y = 0; y < c.height; y++) {
      for (let x = 0; x < c.width; x++) {
        const i = (y * c.width + x) * 4, r = d[i], gr = d[i + 1], b = d[i + 2];
        n.all++;
        const top = y < c.height * 0.12;
        if (Math.abs(r - 157) < 12 && Math.abs(gr - 183) < 12 && Math.abs(b - 200) < 12) n.sky++;
        if (r < 70 && gr < 70 && b < 75 && Math.abs(r - b) < 15 && r > 15) n.asphalt++;
        if (r + gr + b < 15) n.black++;
        if (top && x < c.width * 0.35 && r > 225 && gr > 225 && b > 225) n.hudWhite++;
        if (top && x > c.width * 0.75 && r > 200 && gr > 160 && b < 120) n.coinYellow++;
        // The player's zombies wear yellow; lit windows sit on buildings above the street line.
        if (!top && r > 150 && gr > 130 && b < 60 && r - b > 110) n.units++;
      }
    }
    return n;
  }, png.toString('base64'));
}

function nativeReport(args) {
  if (!native || !fs.existsSync(native)) return null;
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'shamble-native-'));
  try {
    return JSON.parse(execFileSync(native, [...args, '--data-dir', dir], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }));
  } finally { fs.rmSync(dir, { recursive: true, force: true }); }
}

function nodeReport(args) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'shamble-node-'));
  try {
    const out = execFileSync(process.execPath, ['--no-experimental-fetch', 'shamble.js', ...args, '--assets', '/assets', '--data-dir', dir],
                             { cwd: webDir, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
    return JSON.parse(out);
  } finally { fs.rmSync(dir, { recursive: true, force: true }); }
}

// Reports agree on everything the game decided; the log counts are the platform's.
function differences(a, b) {
  const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
  keys.delete('log');
  return [...keys].filter((k) => JSON.stringify(a[k]) !== JSON.stringify(b[k]));
}

const { server, url } = await serve(webDir);
let context;
try {
  context = await launch();
  const errors = [];

  // 1. The window build: the bot plays the level.
  const play = await open(context, url + '?autoplay&seed=7&scene=game', errors);
  const webgl = await play.evaluate(() => !!document.createElement('canvas').getContext('webgl2'));
  check('WebGL 2 is there', webgl);
  await play.waitForTimeout(12000);
  const size = await play.evaluate(() => [Module.canvas.width, Module.canvas.height, innerWidth, innerHeight]);
  check('the canvas fills the page', size[0] === size[2] && size[1] === size[3], size.join(' '));
  const shot = await play.screenshot({ path: path.join(outDir, 'level.png') });
  const n = await classify(play, shot);
  const share = (k) => n[k] / n.all;
  check('ground: the streets fill much of the view', share('asphalt') > 0.15, (share('asphalt') * 100).toFixed(1) + '%');
  check('sky: the clear colour shows only where nothing is drawn', share('sky') < 0.3 && share('black') < 0.3,
        `sky ${(share('sky') * 100).toFixed(1)}%, black ${(share('black') * 100).toFixed(1)}%`);
  check('HUD: the level text is white, top left', n.hudWhite > 150, `${n.hudWhite} px`);
  check('HUD: the coin count is yellow, top right', n.coinYellow > 20, `${n.coinYellow} px`);
  check('units: the horde is on screen', n.units > 30, `${n.units} px`);
  // Hidden like a tab in the background: the game stops ticking.
  await play.close();

  // 2. Same seed, same game: the page, node and the native binary.
  // Each run starts from no progress, as the native and node runs do.
  async function pageReport(query) {
    const clear = await open(context, url + '?store=clear', errors);
    await clear.waitForFunction(() => Module.savesIdle(), null, { timeout: 30000 });
    await clear.close();
    const page = await open(context, url + query, errors);
    await page.waitForFunction(() => Module.output.join('\n').trim().endsWith('}') && Module.savesIdle(),
                               null, { timeout: 120000 });
    const report = JSON.parse((await page.evaluate(() => Module.output.join('\n'))).trim());
    await page.close();
    return report;
  }
  const seeded = (seconds) => ['--headless', '--scene', 'game', '--seconds', String(seconds), '--autoplay', '--seed', '7', '--report', 'json'];
  const minute = await pageReport('?headless&scene=game&seconds=60&autoplay&seed=7&report=json');
  fs.writeFileSync(path.join(outDir, 'report-60s-browser.json'), JSON.stringify(minute, null, 2));
  const minuteNode = nodeReport(seeded(60));
  check('a seeded minute: node gives the browser\'s report', differences(minute, minuteNode).length === 0,
        differences(minute, minuteNode).join(' '));
  const minuteNative = nativeReport(seeded(60));
  if (minuteNative) check('a seeded minute: the native build gives the browser\'s report', differences(minute, minuteNative).length === 0,
                          differences(minute, minuteNative).join(' '));
  else console.log('skip the native comparison: no native binary given');

  // The bot plays the level to its win; the game stores the next level and the coins.
  const full = await pageReport('?headless&scene=game&seconds=240&autoplay&seed=7&report=json');
  fs.writeFileSync(path.join(outDir, 'report-240s-browser.json'), JSON.stringify(full, null, 2));
  check('the bot wins level 1 in the browser', full.outcome === 'won' && full.store.level === 2,
        `${full.outcome}, level ${full.store && full.store.level}`);
  const fullNode = nodeReport(seeded(240));
  check('the whole level: node gives the browser\'s report', differences(full, fullNode).length === 0,
        differences(full, fullNode).join(' '));

  // 3. Close the browser, open it again: the progress is still there.
  await context.close();
  context = await launch();
  const list = await open(context, url + '?store=list', errors);
  await list.waitForFunction(() => Module.output.length > 0, null, { timeout: 30000 });
  const stored = Object.fromEntries((await list.evaluate(() => Module.output))
    .map((line) => line.trim().split(/\s+/)).filter((p) => p.length === 2).map(([k, v]) => [k, Number(v)]));
  check('progress survives a browser restart', stored.level === 2 && JSON.stringify(stored) === JSON.stringify(full.store),
        JSON.stringify(stored));
  check('no page errors', errors.length === 0, errors.slice(0, 3).join(' | '));
} catch (e) {
  check('the browser test ran to its end', false, e.stack || String(e));
} finally {
  if (context) await context.close().catch(() => {});
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
console.log(`browser: ${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
