// The browser checks of the page's loading: the first load's transfer and its time to
// the menu on an emulated phone connection, offline play from the service worker's
// cache, and the threaded build (with its one-thread fallback where the host does not
// isolate the page). browser-test.mjs runs them.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { serve } from './serve.mjs';

// Chrome DevTools' "Fast 4G" preset as DevTools applies it: 9 Mbit/s down and 1.5 up at
// 90 % (1,012,500 and 168,750 bytes a second), 60 ms of latency times 2.75 (165 ms).
export const FAST_4G = { offline: false, latency: 165, downloadThroughput: 1012500, uploadThroughput: 168750 };
export const CPU_SLOWDOWN = 4;
export const MAX_BYTES = 2500000;
// The menu's time on that network is printed beside its goal, not checked: it moves with
// the machine's load, and tests do not time. The bytes decide most of it, and they are checked.
export const SECONDS_GOAL = 5;

const mb = (n) => (n / 1e6).toFixed(2) + ' MB';

// A fresh browser (no cache, no service worker) loads the page on the emulated
// connection; then, with the server gone, the same browser loads it again.
export async function firstLoadAndOffline({ chromium, launchOptions, webDir, check }) {
  const { server, url } = await serve(webDir);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'shamble-first-load-'));
  const context = await chromium.launchPersistentContext(profile, launchOptions);
  try {
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', FAST_4G);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: CPU_SLOWDOWN });
    const requests = new Map();
    cdp.on('Network.responseReceived', (e) => /^https?:/.test(e.response.url) && requests.set(e.requestId, {
      file: new URL(e.response.url).pathname.slice(1) || 'index.html',
      encoding: e.response.headers['content-encoding'] || e.response.headers['Content-Encoding'] || 'none', bytes: 0 }));
    cdp.on('Network.loadingFinished', (e) => { const r = requests.get(e.requestId); if (r) r.bytes = e.encodedDataLength; });

    await page.goto(url);
    await page.waitForFunction(() => window.Module && Module.sceneTimes && Module.sceneTimes.main, null, { timeout: 120000 });
    const seconds = await page.evaluate(() => Module.sceneTimes.main / 1000);
    const steps = await page.evaluate(() => ({
      files: Math.max(...performance.getEntriesByType('resource').filter((e) => /\.(wasm|data|js)$/.test(e.name)).map((e) => e.responseEnd)),
      started: Module.startedAt }));
    console.log(`  first load: the files in after ${(steps.files / 1000).toFixed(2)} s, the game started at ${(steps.started / 1000).toFixed(2)} s`);
    const loaded = [...requests.values()];
    const bytes = loaded.reduce((n, r) => n + r.bytes, 0);
    console.log('  first load: ' + loaded.map((r) => `${r.file} ${mb(r.bytes)} (${r.encoding})`).join(', '));
    console.log(`  first load: ${mb(bytes)} transferred, the menu after ${seconds.toFixed(2)} s ` +
                `(Fast 4G: ${FAST_4G.downloadThroughput} B/s down, ${FAST_4G.latency} ms; CPU ${CPU_SLOWDOWN}x slower)`);
    check(`first load: at most ${mb(MAX_BYTES)} transferred`, bytes > 0 && bytes <= MAX_BYTES, mb(bytes));
    console.log(`  first load: the menu after ${seconds.toFixed(2)} s, goal <= ${SECONDS_GOAL} s (measured, not checked)`);
    check('first load: the menu comes', seconds > 0, seconds.toFixed(2) + ' s');
    check('first load: the wasm and the data come compressed',
          loaded.filter((r) => /\.(wasm|data)$/.test(r.file)).every((r) => r.encoding === 'br' || r.encoding === 'gzip'),
          loaded.filter((r) => /\.(wasm|data)$/.test(r.file)).map((r) => r.file + ' ' + r.encoding).join(', '));
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });

    // The service worker has cached this build's files under its version.
    const cached = await page.evaluate(() => navigator.serviceWorker.ready
      .then(() => new Promise((done) => { const wait = () => (navigator.serviceWorker.controller ? done() : setTimeout(wait, 100)); wait(); }))
      .then(() => caches.keys()).then((keys) => ({ keys, version: shambleBuild.version })));
    check('offline: the service worker keeps the files under the build\'s content hash',
          cached.keys.length === 1 && cached.keys[0] === 'shamble-' + cached.version, cached.keys.join(' '));

    // No server at all now: the second visit comes from the cache alone.
    await new Promise((done) => server.close(done));
    server.closeAllConnections?.();
    await page.reload();
    let offline = false;
    try {
      await page.waitForFunction(() => window.Module && Module.sceneTimes && Module.sceneTimes.main, null, { timeout: 60000 });
      offline = true;
    } catch { /* checked below */ }
    const threads = await page.evaluate(() => [window.crossOriginIsolated, Module.threadsBuild]).catch(() => []);
    check('offline: with the server gone, a second visit reaches the menu', offline, threads.join(' '));
    check('first load and offline: no page errors', errors.length === 0, errors.slice(0, 3).join(' | '));
  } finally {
    await context.close().catch(() => {});
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// The page's headless report, as browser-test.mjs's pageReport gets it.
async function report(context, url) {
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.Module && Module.output.join('\n').trim().endsWith('}'), null, { timeout: 180000 });
  const r = JSON.parse((await page.evaluate(() => Module.output.join('\n'))).trim());
  const how = await page.evaluate(() => ({ isolated: window.crossOriginIsolated, build: Module.threadsBuild }));
  await page.close();
  return { report: r, ...how };
}

// The threaded build where the page is isolated, one thread where it is not; at 5,000
// extra units the browser plays the native build's game exactly. Its frame against the
// native build's with the same workers is measured and printed beside the goal, not
// checked: a time moves with the machine's load, and tests do not time.
export const FRAME_RATIO_GOAL = 1.3;
const FRAME_RUNS = 3;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

export async function threads({ context, url, webDir, nativeReport, differences, check, workers = 4, outDir }) {
  const seconds = 20;
  const units = `?headless&scene=game&seconds=${seconds}&autoplay&seed=7&units=5000&report=json`;
  const isolated = await report(context, url + units + `&threads=${workers}`);
  fs.writeFileSync(path.join(outDir, 'report-5000-units-browser.json'), JSON.stringify(isolated.report, null, 2));
  check(`threads: an isolated page runs the threaded build on ${workers} threads, and its report says so`,
        isolated.isolated === true && isolated.build === 'threads' && isolated.report.threads === workers,
        `isolated ${isolated.isolated}, ${isolated.build}, report threads ${isolated.report.threads}`);

  // The host that cannot isolate: the one-thread build, which must play the same game.
  const plain = await serve(webDir, 0, { isolate: false });
  const alone = [];
  try {
    alone.push(await report(context, plain.url + units));
    check('threads: a host that does not isolate the page gets the one-thread build, and its report says 1',
          alone[0].isolated === false && alone[0].build === 'one thread' && alone[0].report.threads === 1,
          `isolated ${alone[0].isolated}, ${alone[0].build}, report threads ${alone[0].report.threads}`);
    check(`threads: 5,000 extra units, the threaded page on ${workers} threads plays the one-thread page's game`,
          differences(isolated.report, alone[0].report).length === 0, differences(isolated.report, alone[0].report).join(' '));

    const args = ['--headless', '--scene', 'game', '--seconds', String(seconds), '--autoplay', '--seed', '7', '--units', '5000', '--report', 'json'];
    const native = (threadCount) => nativeReport(args, { SHAMBLE_THREADS: String(threadCount) });
    const first = native(workers);
    if (!first) { console.log('skip the native comparisons: no native binary given'); return; }
    check('threads: 5,000 extra units, the browser plays the native build\'s game exactly',
          differences(isolated.report, first).length === 0, differences(isolated.report, first).join(' '));

    // Each side's frame is the median over runs of each run's mean wall time per frame (the
    // frames' own median jumps between the frames with a crowd step and those without), the
    // runs taken in turn so that the machine's load falls on both alike; the same workers.
    const frames = { web: [isolated.report.frameMs.mean], nat: [first.frameMs.mean], web1: [alone[0].report.frameMs.mean], nat1: [] };
    for (let run = 0; run < FRAME_RUNS; ++run) {
      if (run > 0) frames.web.push((await report(context, url + units + `&threads=${workers}`)).report.frameMs.mean);
      if (run > 0) frames.nat.push(native(workers).frameMs.mean);
      if (run > 0) frames.web1.push((await report(context, plain.url + units)).report.frameMs.mean);
      frames.nat1.push(native(1).frameMs.mean);
    }
    const ms = (xs) => xs.map((x) => x.toFixed(2)).join(', ');
    for (const [web, nat, n] of [['web', 'nat', workers], ['web1', 'nat1', 1]]) {
      const ratio = median(frames[web]) / median(frames[nat]);
      console.log(`  frame at 5,000 extra units on ${n} thread${n > 1 ? 's' : ''}: browser ${median(frames[web]).toFixed(2)} ms ` +
                  `(${ms(frames[web])}), native ${median(frames[nat]).toFixed(2)} ms (${ms(frames[nat])}): ratio ${ratio.toFixed(2)}, ` +
                  `goal <= ${FRAME_RATIO_GOAL} (measured, not checked; load ${fs.readFileSync('/proc/loadavg', 'utf8').split(' ')[0]})`);
    }
  } finally { plain.server.close(); }
}
