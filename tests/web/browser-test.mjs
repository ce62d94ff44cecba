// The browser build in a real browser: Debian's chromium, headless, driven by
// playwright-core (which downloads no browser), the page served on 127.0.0.1.
//   node browser-test.mjs WEB_BUILD_DIR [NATIVE_BINARY]
// 1. The level plays with the bot in the window build; a screenshot shows the
//    city, the HUD texts in their colours and the units.
// 2. A seeded headless minute in the page gives the native binary's report, and
//    the same wasm under node gives it too, also over a whole level; whole levels
//    1, 5 and 10, to a second past their outcome, give the native binary's report to
//    the last bit.
// 3. The progress that level stored survives closing and reopening the browser.
// 4. On an emulated phone (phone-checks.mjs): two thumbs, a hidden page, purchases kept
//    with the tab closed right after, refused storage, back, turning, fullscreen.
// 5. The first load, offline play and the threads (load-checks.mjs).
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { serve } from './serve.mjs';
import { framesHeldWhileHidden, open, runPhoneChecks } from './phone-checks.mjs';
import { firstLoadAndOffline, threads } from './load-checks.mjs';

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

const launchOptions = {
  executablePath,
  headless: true,
  // The sandbox cannot start as root; everyone else keeps it.
  chromiumSandbox: process.getuid() !== 0,
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync'],
};

async function launch() {
  const context = await chromium.launchPersistentContext(profile, {
    ...launchOptions,
    viewport: { width: 960, height: 540 },
    hasTouch: true,
  });
  await context.addInitScript(framesHeldWhileHidden);
  return context;
}

// Playwright's screenshots: 8-bit RGB or RGBA PNGs, not interlaced.
function decodePng(png) {
  const width = png.readUInt32BE(16), height = png.readUInt32BE(20), type = png[25];
  if (png[24] !== 8 || (type !== 2 && type !== 6) || png[28] !== 0) throw new Error('unexpected PNG format');
  const idat = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at), kind = png.toString('latin1', at + 4, at + 8);
    if (kind === 'IDAT') idat.push(png.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const bpp = type === 6 ? 4 : 3, stride = width * bpp;
  const rgb = Buffer.alloc(width * height * 3), line = Buffer.alloc(stride), prev = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)], src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const left = i >= bpp ? line[i - bpp] : 0, up = prev[i], corner = i >= bpp ? prev[i - bpp] : 0;
      let p = 0;
      if (filter === 1) p = left;
      else if (filter === 2) p = up;
      else if (filter === 3) p = (left + up) >> 1;
      else if (filter === 4) {
        const e = left + up - corner, da = Math.abs(e - left), db = Math.abs(e - up), dc = Math.abs(e - corner);
        p = da <= db && da <= dc ? left : db <= dc ? up : corner;
      }
      line[i] = (src[i] + p) & 255;
    }
    for (let x = 0; x < width; x++) line.copy(rgb, (y * width + x) * 3, x * bpp, x * bpp + 3);
    line.copy(prev);
  }
  return { width, height, rgb };
}

// The share of pixels that differ clearly between two screenshots.
function changed(a, b) {
  const p = decodePng(a).rgb, q = decodePng(b).rgb;
  let n = 0;
  for (let i = 0; i < p.length; i += 3)
    if (Math.abs(p[i] - q[i]) + Math.abs(p[i + 1] - q[i + 1]) + Math.abs(p[i + 2] - q[i + 2]) > 60) n++;
  return n / (p.length / 3);
}

// The screenshot's pixels, counted by kind.
function classify(png) {
  const { width, height, rgb } = decodePng(png);
  const n = { all: 0, sky: 0, asphalt: 0, hudWhite: 0, coinYellow: 0, units: 0, black: 0 };
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const i = (y * width + x) * 3, r = rgb[i], g = rgb[i + 1], b = rgb[i + 2];
      n.all++;
      const top = y < height * 0.12;
      if (Math.abs(r - 157) < 12 && Math.abs(g - 183) < 12 && Math.abs(b - 200) < 12) n.sky++;
      if (r < 70 && g < 70 && b < 75 && Math.abs(r - b) < 15 && r > 15) n.asphalt++;
      if (r + g + b < 15) n.black++;
      if (top && x < width * 0.35 && r > 225 && g > 225 && b > 225) n.hudWhite++;
      if (top && x > width * 0.75 && r > 200 && g > 160 && b < 120) n.coinYellow++;
      // The player's horde stands in a cyan ring; nothing else in the city is that colour.
      if (!top && r < 90 && g > 200 && b > 200) n.units++;
    }
  }
  return n;
}

function nativeReport(args, env = {}) {
  if (!native || !fs.existsSync(native)) return null;
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'shamble-native-'));
  try {
    return JSON.parse(execFileSync(native, [...args, '--data-dir', dir], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'],
                                                                          env: { ...process.env, ...env } }));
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

// Reports agree on everything the game decided, to the last bit: the simulation's
// maths is the game's own, so no libm rounds it. The log counts, the wall time per
// frame, the worker count and the wall-clock seconds are the platform's.
function differences(a, b) {
  const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
  for (const k of ['log', 'frameMs', 'threads', 'runTime']) keys.delete(k);
  const same = (x, y) => {
    if (typeof x !== 'object' || typeof y !== 'object' || x === null || y === null) return x === y;
    if (Array.isArray(x) !== Array.isArray(y)) return false;
    const ks = new Set([...Object.keys(x), ...Object.keys(y)]);
    return [...ks].every((k) => same(x[k], y[k]));
  };
  return [...keys].filter((k) => !same(a[k], b[k]));
}

const { server, url } = await serve(webDir);
let context;
try {
  // 4. First, while no browser has seen the page: its first load, then offline play.
  await firstLoadAndOffline({ chromium, launchOptions: { ...launchOptions, viewport: { width: 960, height: 540 } }, webDir, check });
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
  const n = classify(shot);
  const share = (k) => n[k] / n.all;
  check('ground: the streets fill much of the view', share('asphalt') > 0.15, (share('asphalt') * 100).toFixed(1) + '%');
  check('no holes: neither the sky (clear) colour nor black fills the view', share('sky') < 0.3 && share('black') < 0.3,
        `sky ${(share('sky') * 100).toFixed(1)}%, black ${(share('black') * 100).toFixed(1)}%`);
  check('HUD: the level text is white, top left', n.hudWhite > 150, `${n.hudWhite} px`);
  check('HUD: the coin count is yellow, top right', n.coinYellow > 20, `${n.coinYellow} px`);
  check('units: the horde is on screen', n.units > 200, `${n.units} px`);
  // A hidden page gets no frames, as in a browser; the game stops at once and shows its
  // pause panel when the page is shown again; the player goes on from there.
  const setHidden = (hidden) => play.evaluate((h) => window.__setHidden(h), hidden);
  const pausePanel = () => play.evaluate(() => Module.ccall('shamble_shown', 'number', ['string'], ['/Canvas/Pause']) === 1);
  await setHidden(true);
  await play.waitForTimeout(300);
  const hidden0 = await play.screenshot();
  await play.waitForTimeout(2000);
  const hidden1 = await play.screenshot();
  await setHidden(false);
  await play.waitForTimeout(1000);
  const shown = await play.screenshot();
  const panelShown = await pausePanel();
  await play.keyboard.press('Escape');
  await play.waitForTimeout(2000);
  const resumed = await play.screenshot();
  const whileHidden = changed(hidden0, hidden1), afterResumed = changed(shown, resumed);
  check('hidden: the game stops, shows its pause panel when shown, and goes on when resumed',
        whileHidden < 0.001 && panelShown && !(await pausePanel()) && afterResumed > 0.002,
        `changed ${(whileHidden * 100).toFixed(2)}% while hidden, pause panel on return ${panelShown}, ` +
        `${(afterResumed * 100).toFixed(2)}% once resumed`);
  await play.close();

  // A finger dragged on the lower screen steers the leader; the camera follows it.
  const steer = await open(context, url + '?scene=game&seed=7', errors);
  await steer.waitForTimeout(3000);
  const still0 = await steer.screenshot();
  await steer.waitForTimeout(2000);
  const still1 = await steer.screenshot();
  const cdp = await context.newCDPSession(steer);
  const x = 480, y = 400;
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
  for (let i = 1; i <= 10; i++) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: x + 8 * i, y: y - 4 * i }] });
    await steer.waitForTimeout(30);
  }
  await steer.waitForTimeout(2000);
  const steered = await steer.screenshot({ path: path.join(outDir, 'steered.png') });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  const idle = changed(still0, still1), moved = changed(still1, steered);
  check('touch: a drag moves the horde and the view follows', moved > 0.2 && moved > 4 * idle,
        `changed ${(moved * 100).toFixed(1)}% with the drag, ${(idle * 100).toFixed(1)}% without`);
  await steer.close();

  // 4. On a phone.
  const phone = await chromium.launch(launchOptions);
  try {
    await runPhoneChecks(phone, url, { check, changed, decodePng, native }, outDir);
  } finally {
    await phone.close();
  }

  // 2. Same seed, same game: the page, node and the native binary.
  // Each run starts from no progress, as the native and node runs do.
  async function storeCommand(command) {
    // The store writes before the command returns; nothing is left to wait for.
    const page = await open(context, url + '?store=' + command.replaceAll(' ', '+'), errors);
    await page.close();
  }
  async function pageReport(query, level = 0) {
    await storeCommand('clear');
    if (level) await storeCommand('set level ' + level);
    const page = await open(context, url + query, errors);
    await page.waitForFunction(() => Module.output.join('\n').trim().endsWith('}'),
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

  await storeCommand('clear');
  await threads({ context, url, webDir, nativeReport, differences, check, outDir });

  // The bot plays the level to its win; the game stores the next level and the coins.
  const full = await pageReport('?headless&scene=game&seconds=240&autoplay&seed=7&report=json');
  fs.writeFileSync(path.join(outDir, 'report-240s-browser.json'), JSON.stringify(full, null, 2));
  check('the bot wins level 1 in the browser', full.outcome === 'won' && full.store.level === 2,
        `${full.outcome}, level ${full.store && full.store.level}`);
  const fullNode = nodeReport(seeded(240));
  check('the whole level: node gives the browser\'s report', differences(full, fullNode).length === 0,
        differences(full, fullNode).join(' '));

  // One game on every platform: whole levels, from their stored level, up to a second
  // after their outcome (or 300 s without one), in the page and natively. The native run
  // first finds where the level ends.
  let lastStore = full.store;
  const nativeLevel = (level, seconds) => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'shamble-native-'));
    try {
      execFileSync(native, ['store', 'set', 'level', String(level), '--data-dir', dir], { stdio: 'ignore' });
      return JSON.parse(execFileSync(native, ['--headless', '--scene', 'game', '--seconds', String(seconds), '--autoplay', '--seed', '7',
                                              '--report', 'json', '--data-dir', dir], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }));
    } finally { fs.rmSync(dir, { recursive: true, force: true }); }
  };
  for (const level of [1, 5, 10]) {
    if (!native || !fs.existsSync(native)) break;
    const ended = nativeLevel(level, 300);
    const seconds = ended.outcome === 'none' ? 300 : Math.ceil(ended.outcomeTime) + 1;
    const there = seconds === 300 ? ended : nativeLevel(level, seconds);
    const inPage = await pageReport(`?headless&scene=game&seconds=${seconds}&autoplay&seed=7&report=json`, level);
    fs.writeFileSync(path.join(outDir, `report-level${level}-browser.json`), JSON.stringify(inPage, null, 2));
    lastStore = inPage.store;
    check(`level ${level}, ${seconds} s: the native build gives the browser's report exactly (${inPage.outcome} at ${inPage.outcomeTime.toFixed(2)} s)`,
          new RegExp(`Level\\s+${level}\\b`).test(inPage.levelText) && differences(inPage, there).length === 0, differences(inPage, there).join(' '));
  }

  // 3. Close the browser, open it again: the progress is still there.
  await context.close();
  context = await launch();
  const list = await open(context, url + '?store=list', errors);
  await list.waitForFunction(() => Module.output.length > 0, null, { timeout: 30000 });
  const stored = Object.fromEntries((await list.evaluate(() => Module.output))
    .map((line) => line.trim().split(/\s+/)).filter((p) => p.length === 2).map(([k, v]) => [k, Number(v)]));
  check('progress survives a browser restart', stored.level > 0 && JSON.stringify(stored) === JSON.stringify(lastStore),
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
