// The page on an emulated phone (390x844 CSS px, pixel ratio 3, touch), as a phone's
// browser treats it: two thumbs at once, a hidden page that gets no animation frames,
// a tab closed right after a purchase, storage the browser refuses, back, turning,
// fullscreen. runPhoneChecks adds its checks through the browser test's check().
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

export const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// Before the page's own scripts: animation frames can be held back as a browser does
// for a hidden page, and visibility set from the test. Counts the frames delivered.
export function framesHeldWhileHidden() {
  const raf = window.requestAnimationFrame.bind(window);
  const frames = window.__frames = { held: false, queue: [], delivered: 0 };
  window.requestAnimationFrame = (cb) => {
    if (frames.held) { frames.queue.push(cb); return 0; }
    // A frame asked for before the page was hidden does not come while it is.
    return raf((t) => {
      if (frames.held) { frames.queue.push(cb); return; }
      frames.delivered++;
      cb(t);
    });
  };
  window.__setHidden = (hidden) => {
    if (hidden) frames.held = true;
    Object.defineProperty(document, 'hidden', { value: hidden, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: hidden ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
    if (!hidden) {
      frames.held = false;
      for (const cb of frames.queue.splice(0)) window.requestAnimationFrame(cb);
    }
  };
}

// A browser that refuses this page's storage in one of its ways: site data blocked (both
// stores throw or are gone), no IndexedDB at all, or localStorage that takes no writes
// (full, or a private window's).
function storageRefused(how) {
  const refuse = () => { throw new DOMException('Access is denied for this document.', 'SecurityError'); };
  if (how === 'blocked') Object.defineProperty(window, 'localStorage', { get: refuse, configurable: true });
  if (how === 'blocked' || how === 'noIndexedDb') Object.defineProperty(window, 'indexedDB', { get: () => undefined, configurable: true });
  if (how === 'noWrites') {
    Storage.prototype.setItem = function () { throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };
  }
}

// Opens a page and waits for the game to start; page errors and console errors go to `errors`.
export async function open(context, url, errors) {
  const page = await context.newPage();
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.goto(url);
  await page.waitForFunction(() => window.Module && window.Module.started, null, { timeout: 60000 });
  return page;
}

const rectOf = (page, p) => page.evaluate((p) => {
  const t = Module.ccall('shamble_ui_rect', 'string', ['string', 'number', 'number'], [p, innerWidth, innerHeight]);
  return t ? JSON.parse(t) : null;
}, p);
const shown = (page, p) => page.evaluate((p) => Module.ccall('shamble_shown', 'number', ['string'], [p]) === 1, p);
const centre = (r) => ({ x: r[0] + r[2] / 2, y: r[1] + r[3] / 2 });

// The level's pause panel, and the button that opens it.
const PAUSE_PANEL = '/Canvas/Pause';
const HEAL = '/Canvas/BtnRecover';
const UPGRADES = ['/Canvas/Panel/PropertyUI/LifeRow/BtnUpgradeLife', '/Canvas/Panel/PropertyUI/AtkRow/BtnUpgradeAtk',
                  '/Canvas/Panel/SpeedRow/BtnUpgradeSpeed'];

function storedValues(text) {
  try { return JSON.parse(text).values; } catch { return null; }
}

async function listed(context, url, errors) {
  const page = await open(context, url + '?store=list', errors);
  await page.waitForFunction(() => Module.output.length > 0 || Module.calledRun, null, { timeout: 30000 });
  const lines = await page.evaluate(() => Module.output);
  await page.close();
  return Object.fromEntries(lines.map((l) => l.trim().split(/\s+/)).filter((p) => p.length === 2).map(([k, v]) => [k, Number(v)]));
}

export async function runPhoneChecks(browser, url, { check, changed, decodePng, native }, outDir) {
  const errors = [];
  const context = await browser.newContext(PHONE);
  await context.addInitScript(framesHeldWhileHidden);
  try {
    // Two thumbs: one steers, the other taps Heal meanwhile.
    const level = await open(context, url + '?scene=game&seed=7', errors);
    await level.waitForTimeout(3000);
    const persist = await level.evaluate(() => typeof Module.persistentStorage);
    check('phone: the page asked the browser to keep its storage', persist === 'boolean', persist);
    const heal = await rectOf(level, HEAL);
    check('phone: Heal is on screen', !!heal, JSON.stringify(heal));
    // DevTools' touch input lifts every finger at once; the page's own touch events
    // can lift one of two, as a hand does.
    const touch = (type, changed, down) => level.evaluate(([type, changed, down]) => {
      const t = ([id, x, y]) => new Touch({ identifier: id, target: Module.canvas, clientX: x, clientY: y,
                                            pageX: x, pageY: y, screenX: x, screenY: y, radiusX: 5, radiusY: 5, force: 1 });
      Module.canvas.dispatchEvent(new TouchEvent(type, { touches: down.map(t), targetTouches: down.map(t),
                                                         changedTouches: changed.map(t), bubbles: true, cancelable: true }));
    }, [type, changed, down]);
    const x = 90, y = 700;
    const still0 = await level.screenshot();
    await level.waitForTimeout(1500);
    const still1 = await level.screenshot();
    await touch('touchstart', [[1, x, y]], [[1, x, y]]);
    for (let i = 1; i <= 8; i++) {
      await touch('touchmove', [[1, x + 6 * i, y - 6 * i]], [[1, x + 6 * i, y - 6 * i]]);
      await level.waitForTimeout(30);
    }
    const held = [1, x + 48, y - 48];
    const before = await level.evaluate(() => Module.ccall('shamble_skill_uses', 'number', [], []));
    if (heal) {
      const h = centre(heal), second = [2, h.x, h.y];
      await touch('touchstart', [second], [held, second]);
      await level.waitForTimeout(100);
      await touch('touchend', [second], [held]);
    }
    await level.waitForTimeout(300);
    const during = await level.screenshot();
    await level.waitForTimeout(1500);
    const after = await level.screenshot({ path: path.join(outDir, 'phone-two-thumbs.png') });
    const uses = await level.evaluate(() => Module.ccall('shamble_skill_uses', 'number', [], []));
    await touch('touchend', [held], []);
    const idle = changed(still0, still1), steered = changed(during, after);
    check('phone: a second finger taps Heal while the first steers, and the first keeps steering',
          uses === before + 1 && steered > 0.1 && steered > 3 * idle,
          `skill uses ${before} -> ${uses}; view changed ${(steered * 100).toFixed(1)}% while steering after the tap, ` +
          `${(idle * 100).toFixed(1)}% idle`);

    // A hidden page gets no frames: the game hears it from the page at once.
    const panelBefore = await shown(level, PAUSE_PANEL);
    const hidden = await level.evaluate(async () => {
      const framesBefore = window.__frames.delivered;
      window.__setHidden(true);
      const soundPaused = Module._shamble_sound_paused() === 1;
      const ctx = Module.SDL2 && Module.SDL2.audioContext;
      await new Promise((r) => setTimeout(r, 1500));
      return { soundPaused, context: ctx ? ctx.state : 'none', frames: window.__frames.delivered - framesBefore };
    });
    await level.evaluate(() => window.__setHidden(false));
    await level.waitForTimeout(800);
    const panelAfter = await shown(level, PAUSE_PANEL);
    await level.screenshot({ path: path.join(outDir, 'phone-back-from-hidden.png') });
    check('phone: a hidden page (no frames while hidden) is paused and silent, and shows the pause panel on return',
          !panelBefore && hidden.frames === 0 && hidden.soundPaused && hidden.context !== 'running' && panelAfter,
          `panel before ${panelBefore}, frames while hidden ${hidden.frames}, sound paused ${hidden.soundPaused}, ` +
          `audio context ${hidden.context}, panel on return ${panelAfter}`);

    // Back pauses the level and keeps the page.
    await level.keyboard.press('Escape');  // resume first
    await level.waitForTimeout(500);
    const resumed = !(await shown(level, PAUSE_PANEL));
    const address = level.url();
    await level.evaluate(() => history.back());
    await level.waitForTimeout(800);
    const backPaused = await shown(level, PAUSE_PANEL);
    check('phone: back pauses the level instead of leaving the page', resumed && backPaused && level.url() === address,
          `resumed ${resumed}, paused after back ${backPaused}, ${level.url()}`);

    // Turned sideways and back: the canvas follows.
    const sizes = [];
    for (const v of [{ width: 844, height: 390 }, PHONE.viewport]) {
      await level.setViewportSize(v);
      await level.waitForTimeout(600);
      sizes.push(await level.evaluate(() => [Module.canvas.clientWidth, Module.canvas.clientHeight,
                                             Module.canvas.width / Module.canvas.height, innerWidth / innerHeight]));
    }
    check('phone: turning the phone resizes the canvas to the page',
          sizes.every(([w, h, drawn, page], i) => w === [844, 390][i] && h === [390, 844][i] && Math.abs(drawn / page - 1) < 0.02),
          JSON.stringify(sizes));

    // The fullscreen button: big enough to touch, and it works without pausing the level.
    await level.keyboard.press('Escape');
    await level.waitForTimeout(500);
    const box = await level.locator('#fullscreen').boundingBox();
    let full = false, pausedByIt = true;
    if (box) {
      await level.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
      await level.waitForTimeout(500);
      full = await level.evaluate(() => !!document.fullscreenElement);
      pausedByIt = await shown(level, PAUSE_PANEL);
    }
    check('phone: a fullscreen button of at least 44x44 CSS px makes the page fullscreen and the level plays on',
          !!box && box.width >= 44 && box.height >= 44 && full && !pausedByIt,
          `${JSON.stringify(box)}, fullscreen ${full}, paused ${pausedByIt}`);
    await level.close();

    // Purchases survive the tab closed 0, 10, 30 and 100 ms after the game wrote them.
    const setCoins = await open(context, url + '?store=set+coin+1000000', errors);
    await setCoins.close();
    for (const delay of [0, 10, 30, 100]) {
      let kept = 0;
      const lost = [];
      for (let i = 0; i < 5; i++) {
        const menu = await open(context, url, errors);
        let target = null;
        for (let wait = 0; wait < 40 && !target; wait++) {
          target = await rectOf(menu, UPGRADES[i % 3]);
          if (!target) await menu.waitForTimeout(250);
        }
        await menu.waitForTimeout(500);
        const beforeText = await menu.evaluate(() => localStorage.getItem('shamble.progress'));
        if (target) await menu.touchscreen.tap(centre(target).x, centre(target).y);
        let written = null;
        try {
          await menu.waitForFunction((old) => localStorage.getItem('shamble.progress') !== old, beforeText,
                                     { timeout: 5000, polling: 1 });
          written = storedValues(await menu.evaluate(() => localStorage.getItem('shamble.progress')));
        } catch { /* no purchase happened */ }
        if (delay) await new Promise((r) => setTimeout(r, delay));
        await menu.close({ runBeforeUnload: false });
        const after = await listed(context, url, errors);
        const was = storedValues(beforeText) || {};
        const bought = written && written.coin < (was.coin || 0);
        if (bought && JSON.stringify(after) === JSON.stringify(written)) kept++;
        else lost.push(JSON.stringify({ target, written, after }));
      }
      check(`phone: 5 of 5 purchases kept with the tab closed ${delay} ms after the write`, kept === 5,
            `${kept} of 5${lost.length ? '; ' + lost[0] : ''}`);
    }
  } finally {
    await context.close();
  }

  // Storage refused: the game still plays and says on screen that progress is not kept.
  const notice = async (how, name) => {
    const context = await browser.newContext(PHONE);
    if (how) await context.addInitScript(storageRefused, how);
    try {
      const page = await open(context, url + '?scene=game&seed=7&autoplay', errors);
      await page.waitForTimeout(2500);
      const a = await page.screenshot({ path: path.join(outDir, name) });
      await page.waitForTimeout(1500);
      const b = await page.screenshot();
      await page.close();
      return { yellow: noticePixels(decodePng, a), moving: changed(a, b) };
    } finally {
      await context.close();
    }
  };
  const allowed = await notice('', 'phone-storage.png');
  for (const [how, what, kept] of [['blocked', 'site data blocked', false],
                                   ['noWrites', 'localStorage taking no writes', false],
                                   ['noIndexedDb', 'no window.indexedDB', true]]) {
    const seen = await notice(how, `phone-storage-${how}.png`);
    // The HUD has some amber of its own up there; the notice adds thousands of pixels.
    const shown = seen.yellow > allowed.yellow + 1500;
    check(`phone: ${what}: the level plays` + (kept ? ', progress is kept, no notice' : ' and a notice says progress will not be kept'),
          shown === !kept && seen.moving > 0.01,
          `notice pixels ${seen.yellow}, ${allowed.yellow} with storage; the view changed ${(seen.moving * 100).toFixed(1)}%`);
  }

  // Progress an older version kept in IndexedDB (SQLite's file there) is taken over once.
  if (native && fs.existsSync(native)) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'shamble-old-'));
    const fresh = await browser.newContext(PHONE);
    try {
      execFileSync(native, ['store', 'set', 'coin', '777', '--data-dir', dir], { stdio: 'ignore' });
      execFileSync(native, ['store', 'set', 'level', '4', '--data-dir', dir], { stdio: 'ignore' });
      const files = fs.readdirSync(dir).filter((f) => /^progress\.db(-wal)?$/.test(f))
        .map((f) => [f, fs.readFileSync(path.join(dir, f)).toString('base64')]);
      const first = await open(fresh, url + '?store=list', errors);
      await first.evaluate(async (files) => {
        for (const [name, data] of files)
          Module.FS.writeFile('/progress/' + name, Uint8Array.from(atob(data), (c) => c.charCodeAt(0)));
        await new Promise((done) => Module.FS.syncfs(false, done));
      }, files);
      await first.close();
      const taken = await listed(fresh, url, errors);
      const spend = await open(fresh, url + '?store=set+coin+5', errors);
      await spend.close();
      const later = await listed(fresh, url, errors);
      check('browser: progress kept in IndexedDB by an older version is taken over once',
            taken.coin === 777 && taken.level === 4 && later.coin === 5 && later.level === 4,
            `${JSON.stringify(taken)} then ${JSON.stringify(later)}`);
    } finally {
      await fresh.close();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  } else {
    console.log('skip the IndexedDB take-over: no native binary given');
  }
  check('phone: no page errors', errors.length === 0, errors.slice(0, 3).join(' | '));
}

// The store notice's amber text, in the band across the top of the screen.
function noticePixels(decodePng, png) {
  const { width, height, rgb } = decodePng(png);
  let n = 0;
  for (let y = 0; y < Math.floor(height * 0.12); y++) {
    for (let x = Math.floor(width * 0.2); x < Math.floor(width * 0.8); x++) {
      const i = (y * width + x) * 3, r = rgb[i], g = rgb[i + 1], b = rgb[i + 2];
      if (r > 200 && g > 165 && g < 235 && b < 120) n++;
    }
  }
  return n;
}
