// The page around the game: the command line from the URL, the loading bar, the
// first touch that lets sound start, and what a phone's browser does to a page
// (hidden, back button, turned, fullscreen). Progress lives in localStorage, written
// by the game itself (engine/store/PageStorage.cpp); an older version's copy in
// IndexedDB is read once so the game can take it over.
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
    // Emscripten reports the data download as "Downloading data... (loaded/total)".
    setStatus: (text) => {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text);
      if (m) show(Number(m[1]) / Number(m[2]), 'Loading… ' + Math.round(Number(m[1]) / 1048576 * 10) / 10 + ' MB');
      else if (text) show(1, text);
    },
    onRuntimeInitialized: () => { loading.style.display = 'none'; Module.started = true; },
    onAbort: (what) => { loading.style.display = ''; loading.classList.add('failed'); show(1, 'The game stopped: ' + what); },
  };

  // Asked once; a browser that keeps storage only "best effort" may clear it under pressure.
  try {
    if (navigator.storage && navigator.storage.persist)
      navigator.storage.persist().then((granted) => { Module.persistentStorage = granted; }, () => {});
  } catch (e) { /* no storage manager */ }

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
