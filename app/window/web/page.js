// The page around the game: the command line from the URL, progress kept in
// IndexedDB, the loading bar, and the first touch that lets sound start.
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

  // Copies the in-memory files to IndexedDB; a request while one runs is run after it.
  let saving = false, again = false;
  function persistFiles() {
    if (saving) { again = true; return; }
    saving = true;
    Module.FS.syncfs(false, (err) => {
      saving = false;
      // A file that went while it was being copied (SQLite's journal) just means: copy again.
      if (err && err.errno === 44) again = true;
      else if (err) console.error('shamble: saving progress failed:', err.message || err);
      else Module.saves = (Module.saves || 0) + 1;
      if (again) { again = false; persistFiles(); }
    });
  }

  function show(fraction, text) {
    bar.style.width = Math.round(Math.max(0, Math.min(1, fraction)) * 100) + '%';
    status.textContent = text;
  }

  const output = [];
  const Module = window.Module = {
    arguments: args,
    canvas: canvas,
    output: output,
    persistFiles: persistFiles,
    savesIdle: () => !saving && !again,
    print: (text) => { output.push(text); console.log(text); },
    printErr: (text) => console.warn(text),
    preRun: [function () {
      const FS = Module.FS;
      FS.mkdir(DATA);
      FS.mount(FS.filesystems.IDBFS, {}, DATA);
      Module.addRunDependency('progress');
      FS.syncfs(true, (err) => {
        if (err) console.error('shamble: reading saved progress failed:', err);
        Module.removeRunDependency('progress');
      });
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
  function unlockAudio() {
    const sdl = Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state !== 'running') sdl.audioContext.resume();
  }
  for (const ev of ['pointerdown', 'touchend', 'keydown']) window.addEventListener(ev, unlockAudio, true);

  // Closing or hiding the tab: one more copy of the files, in case a write is still in memory.
  document.addEventListener('visibilitychange', () => { if (document.hidden && Module.started) persistFiles(); });
  window.addEventListener('pagehide', () => { if (Module.started) persistFiles(); });
  window.addEventListener('error', (e) => { if (!Module.started) { loading.classList.add('failed'); show(1, String(e.message)); } });
})();
