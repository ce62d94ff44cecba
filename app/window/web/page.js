// The page around the game: the command line from the URL, the download of the game's
// files with its loading bar, the threaded or the one-thread build, offline play, the
// first touch that lets sound start, and what a phone's browser does to a page (hidden,
// back button, turned, fullscreen). Progress lives in localStorage, written by the game
// itself (engine/store/PageStorage.cpp); an older version's copy in IndexedDB is read
// once so the game can take it over.
(function () {
  'use strict';
  const DATA = '/progress';
  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const bar = document.getElementById('bar');
  const status = document.getElementById('status');

  // ?autoplay&seed=7&scene=game is --autoplay --seed 7 --scene game;
  // ?store=list (or =get+level) is the store command.
  let args = ['--assets', '/assets', '--data-dir', DATA];
  for (const [key, value] of new URLSearchParams(location.search)) {
    if (key === 'assets' || key === 'data-dir') continue;  // the page's own folders
    if (key === 'threads') continue;  // the page's, below
    if (key === 'store') { args = ['store', ...value.split(' ').filter(Boolean), '--data-dir', DATA]; break; }
    args.push('--' + key);
    if (value !== '') args.push(value);
  }

  function show(fraction, text) {
    bar.style.width = Math.round(Math.max(0, Math.min(1, fraction)) * 100) + '%';
    status.textContent = text;
  }

  // Any of these may throw or be missing where the browser refuses storage; the game
  // starts regardless and says on screen that progress will not be kept.
  function indexedDbUsable() {
    try { return !!window.indexedDB; } catch (e) { return false; }
  }

  const output = [];
  const Module = window.Module = {
    arguments: args,
    canvas: canvas,
    output: output,
    print: (text) => { output.push(text); console.log(text); },
    printErr: (text) => console.warn(text),
    preRun: [function () {
      const FS = Module.FS;
      FS.mkdir(DATA);
      if (!indexedDbUsable()) return;
      try { FS.mount(FS.filesystems.IDBFS, {}, DATA); } catch (e) { return; }
      Module.addRunDependency('progress');
      let done = false;
      const go = () => { if (!done) { done = true; Module.removeRunDependency('progress'); } };
      // A database that never answers must not hold the game back.
      const timer = setTimeout(go, 3000);
      try {
        FS.syncfs(true, (err) => {
          if (err) console.warn('shamble: no older progress in IndexedDB:', err.message || err);
          clearTimeout(timer);
          go();
        });
      } catch (e) { clearTimeout(timer); go(); }
    }],
    setStatus: () => {},  // the page's own bar shows the download
    onRuntimeInitialized: () => {
      loading.style.display = 'none';
      Module.started = true;
      Module.startedAt = performance.now();
      Module.offline();
    },
    onAbort: (what) => { loading.style.display = ''; loading.classList.add('failed'); show(1, 'The game stopped: ' + what); },
  };

  // Asked once; a browser that keeps storage only "best effort" may clear it under pressure.
  try {
    if (navigator.storage && navigator.storage.persist)
      navigator.storage.persist().then((granted) => { Module.persistentStorage = granted; }, () => {});
  } catch (e) { /* no storage manager */ }

  // Threads need memory shared with workers, which browsers allow only to a page its
  // host isolates (Cross-Origin-Opener-Policy and -Embedder-Policy); elsewhere the
  // one-thread build runs. ?threads=N asks for N (as SHAMBLE_THREADS does natively);
  // by default at most 4, as each worker loads its copy of the code before the game starts.
  const build = window.shambleBuild || { version: 'dev', sizes: {} };
  const threaded = window.crossOriginIsolated === true && 'shamble-mt.wasm' in build.sizes;
  const asked = Number(new URLSearchParams(location.search).get('threads'));
  const threads = !threaded ? 1 : Number.isInteger(asked) && asked >= 1 && asked <= 16 ? asked
    : Math.max(1, Math.min(navigator.hardwareConcurrency || 1, 4));
  const name = threaded ? 'shamble-mt' : 'shamble';
  Module.threadsBuild = threaded ? 'threads' : 'one thread';
  // The main thread is the first worker. At least one in the pool: Emscripten 3.1.6 waits
  // for the pool's last worker to load before it starts, forever when there is none.
  Module.poolThreads = Math.max(1, threads - 1);
  Module.preRun.push(() => { Module.ENV.SHAMBLE_THREADS = String(threads); });
  if (!threaded && window.crossOriginIsolated !== true && 'shamble-mt.wasm' in build.sizes)
    console.log('shamble: this host does not isolate the page, so the game runs on one thread');

  // Every file of the first load is counted by its bytes: the game's code, its wasm and
  // its data, fetched here and handed to the runtime.
  const files = [name + '.js', name + '.wasm', 'shamble.data'];
  const total = files.reduce((n, f) => n + (build.sizes[f] || 0), 0);
  let received = 0;
  const mb = (n) => (n / 1048576).toFixed(1);
  function counted(file) {
    return fetch(file).then((response) => {
      if (!response.ok) throw new Error(file + ': HTTP ' + response.status);
      const reader = response.body.getReader();
      return new Response(new ReadableStream({
        pull(controller) {
          return reader.read().then(({ done, value }) => {
            if (done) { controller.close(); return; }
            received += value.length;
            if (total > 0) show(received / total, 'Loading… ' + mb(received) + ' / ' + mb(total) + ' MB');
            controller.enqueue(value);
          });
        },
      }), { headers: { 'Content-Type': response.headers.get('Content-Type') || '' } });
    });
  }
  function failed(what) {
    loading.classList.add('failed');
    show(1, 'The game could not load: ' + (what && what.message || what));
  }
  // The wasm compiles while it downloads; the runtime instantiates the compiled module.
  const wasm = counted(name + '.wasm').then((r) => WebAssembly.compileStreaming(r));
  const data = counted('shamble.data').then((r) => r.arrayBuffer());
  const code = counted(name + '.js').then((r) => r.blob());
  // Files the runtime fetches itself (the threads' worker script) sit beside the page.
  Module.locateFile = (file) => new URL(file, location.href).href;
  Module.instantiateWasm = (imports, done) => {
    wasm.then((module) => WebAssembly.instantiate(module, imports).then((instance) => done(instance, module)))
      .catch(failed);
    return {};
  };
  let dataBuffer = null;
  Module.getPreloadedPackage = (file, size) => {
    if (dataBuffer && dataBuffer.byteLength !== size) failed(file + ' is ' + dataBuffer.byteLength + ' bytes, the build packed ' + size);
    const b = dataBuffer;
    dataBuffer = null;  // the runtime keeps its own copy
    return b;
  };
  Promise.all([code, data]).then(([js, buffer]) => {
    dataBuffer = buffer;
    // Worker threads load the same code: from this copy, not a second download.
    const url = URL.createObjectURL(js);
    Module.mainScriptUrlOrBlob = url;
    const script = document.createElement('script');
    script.src = url;
    document.body.appendChild(script);
  }).catch(failed);

  // Offline play after the first visit: the service worker keeps this build's files.
  // It registers once the game runs, so its copies never compete with the first download.
  Module.offline = function () {
    if ('serviceWorker' in navigator && window.isSecureContext && build.version !== 'dev')
      navigator.serviceWorker.register('sw.js').catch((e) => console.warn('shamble: no offline play:', e.message || e));
  };

  // SDL sizes the canvas from devicePixelRatio: at most 2 canvas pixels a CSS pixel,
  // so a phone's 3 does not ask its GPU for 2.25 times the pixels for little gain.
  const ratio = Object.getOwnPropertyDescriptor(window, 'devicePixelRatio') ||
                Object.getOwnPropertyDescriptor(Window.prototype, 'devicePixelRatio');
  if (ratio && ratio.get && ratio.configurable !== false)
    Object.defineProperty(window, 'devicePixelRatio', { configurable: true, get: () => Math.min(2, ratio.get.call(window) || 1) });

  // The notch and the home bar, in CSS pixels (the game's window units), which the game
  // reads every frame: env(safe-area-inset-*) through a probe, again on every turn.
  const probe = document.createElement('div');
  probe.style.cssText = 'position:fixed;visibility:hidden;pointer-events:none;padding:env(safe-area-inset-top) ' +
                        'env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left)';
  document.body.appendChild(probe);
  function readSafeArea() {
    const s = getComputedStyle(probe);
    Module.safeArea = [s.paddingLeft, s.paddingTop, s.paddingRight, s.paddingBottom].map((v) => parseFloat(v) || 0);
  }
  readSafeArea();
  for (const ev of ['resize', 'orientationchange']) window.addEventListener(ev, readSafeArea);

  // Browsers start sound only after a gesture; SDL resumes its context on one too.
  function audioContext() { return Module.SDL2 && Module.SDL2.audioContext; }
  function unlockAudio() {
    const ctx = audioContext();
    if (ctx && ctx.state !== 'running' && !document.hidden) ctx.resume();
  }
  for (const ev of ['pointerdown', 'touchend', 'keydown']) window.addEventListener(ev, unlockAudio, true);

  // A hidden page runs no frames, so the game hears of it here, at once: the level pauses
  // and every sound stops now, not when the page comes back. The pause panel is there on return.
  let soundWasOn = false;
  function pageHidden(hidden) {
    if (Module.started && Module._shamble_page_hidden) Module._shamble_page_hidden(hidden ? 1 : 0);
    const ctx = audioContext();
    if (!ctx) return;
    if (hidden) {
      soundWasOn = ctx.state === 'running';
      ctx.suspend();
    } else if (soundWasOn) {
      ctx.resume();
    }
  }
  document.addEventListener('visibilitychange', () => pageHidden(document.hidden));
  window.addEventListener('pagehide', () => pageHidden(true));
  window.addEventListener('pageshow', (e) => { if (e.persisted) pageHidden(document.hidden); });

  // Back (Android's button, the browser's) pauses the level instead of leaving: one history
  // entry of our own is always there to go back from.
  try {
    history.replaceState({ shamble: 'base' }, '');
    history.pushState({ shamble: 'game' }, '');
    window.addEventListener('popstate', () => {
      history.pushState({ shamble: 'game' }, '');
      if (Module.started && Module._shamble_page_back) Module._shamble_page_back();
    });
  } catch (e) { /* a page without history (sandboxed): back leaves, as it would anyway */ }

  // Turned or resized: SDL reads the canvas's size on the window's resize, which some
  // browsers send before an orientation change has settled.
  function resized() { window.dispatchEvent(new Event('resize')); }
  window.addEventListener('orientationchange', () => setTimeout(resized, 100));
  try { if (screen.orientation) screen.orientation.addEventListener('change', () => setTimeout(resized, 100)); } catch (e) { /* none */ }

  // The fullscreen button, where the browser can do it; gone while fullscreen.
  const full = document.getElementById('fullscreen');
  const canFull = document.fullscreenEnabled || document.webkitFullscreenEnabled;
  function fullscreenShown() {
    const isFull = document.fullscreenElement || document.webkitFullscreenElement;
    full.style.display = canFull && !isFull && Module.started ? '' : 'none';
  }
  full.addEventListener('click', (e) => {
    e.preventDefault();
    const root = document.documentElement;
    const ask = root.requestFullscreen || root.webkitRequestFullscreen;
    if (!ask) return;
    Promise.resolve(ask.call(root, { navigationUI: 'hide' })).then(() => {
      try { if (screen.orientation && screen.orientation.lock) screen.orientation.lock('any').catch(() => {}); } catch (x) { /* none */ }
    }, () => {});
    canvas.focus();
  });
  document.addEventListener('fullscreenchange', () => { fullscreenShown(); resized(); });
  document.addEventListener('webkitfullscreenchange', () => { fullscreenShown(); resized(); });
  const started = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = () => { started(); fullscreenShown(); };

  window.addEventListener('error', (e) => { if (!Module.started) { loading.classList.add('failed'); show(1, String(e.message)); } });
})();
