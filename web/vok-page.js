// The page around the program: loads the game's package with a progress
// bar, keeps the saves in the browser's IndexedDB, scales the picture, and
// maps what a browser adds (touch, the autoplay rule) onto the desktop's
// input.
'use strict';
(function () {
  const SAVES = '/saves';
  const GAME = '/game';
  const canvas = document.getElementById('canvas');
  const status = document.getElementById('status');
  const loading = document.getElementById('loading');
  const notice = document.getElementById('notice');
  const pageStart = performance.now();

  function say(text) { status.textContent = text; }
  function stop(text) {
    notice.textContent = text;
    notice.style.display = 'flex';
    document.getElementById('stage').style.display = 'none';
    say('Stopped');
  }

  // The program's threads need shared memory, which a browser gives only to
  // a cross-origin isolated page.
  if (!self.crossOriginIsolated || typeof SharedArrayBuffer === 'undefined') {
    stop('This page was served without the headers "Cross-Origin-Opener-Policy: same-origin" and ' +
         '"Cross-Origin-Embedder-Policy: require-corp", so the browser does not allow the shared ' +
         'memory the game needs. Serve it with both headers (scripts/play-web does).');
    return;
  }

  // As the desktop window: the largest whole multiple of 640×480 that fits,
  // in whole pixels; smooth when the page is smaller, or at any size that
  // fits with ?filter=linear.
  const linear = new URLSearchParams(location.search).get('filter') === 'linear';
  function fit() {
    const stage = document.getElementById('stage');
    const w = stage.clientWidth, h = stage.clientHeight;
    const fits = Math.min(w / 640, h / 480);
    const whole = Math.floor(fits);
    const sharp = whole >= 1 && !linear;
    const scale = sharp ? whole : fits;
    canvas.style.width = Math.round(640 * scale) + 'px';
    canvas.style.height = Math.round(480 * scale) + 'px';
    canvas.classList.toggle('whole', sharp);
  }
  window.addEventListener('resize', fit);
  fit();

  // Saves: IndexedDB behind /saves, written back after every change the
  // program makes there (it saves through a temporary file and a rename)
  // and when the page is hidden.
  let syncTimer = 0, syncing = false, again = false;
  function syncSaves() {
    if (typeof FS === 'undefined') return;
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, (err) => {
      syncing = false;
      if (err) console.error('vok: saves not kept:', err);
      window.vokSavesSynced = (window.vokSavesSynced || 0) + 1;
      if (again) { again = false; syncSaves(); }
    });
  }
  function soon() { clearTimeout(syncTimer); syncTimer = setTimeout(syncSaves, 100); }
  function underSaves(path) { return typeof path === 'string' && path.startsWith(SAVES + '/'); }
  function watchSaves() {
    const rename = FS.rename, close = FS.close, unlink = FS.unlink;
    FS.rename = function (from, to) { const r = rename.apply(this, arguments); if (underSaves(to)) soon(); return r; };
    FS.close = function (stream) {
      const r = close.apply(this, arguments);
      if (stream && underSaves(stream.path) && (stream.flags & 3) !== 0) soon();
      return r;
    };
    FS.unlink = function (path) { const r = unlink.apply(this, arguments); if (underSaves(path)) soon(); return r; };
  }
  document.addEventListener('visibilitychange', () => { if (document.hidden) syncSaves(); });
  window.addEventListener('pagehide', syncSaves);

  // Export: every file of /saves in one JSON file; import puts them back.
  function savedFiles(dir, prefix, out) {
    for (const name of FS.readdir(dir)) {
      if (name === '.' || name === '..') continue;
      const path = dir + '/' + name;
      if (FS.isDir(FS.stat(path).mode)) savedFiles(path, prefix + name + '/', out);
      else out[prefix + name] = btoa(Array.from(FS.readFile(path), (b) => String.fromCharCode(b)).join(''));
    }
    return out;
  }
  function exportSaves() { return JSON.stringify({ vokSaves: 1, files: savedFiles(SAVES, '', {}) }); }
  // Puts the files of an exported text back into /saves and IndexedDB;
  // false when it is not such a text.
  function importSaves(text) {
    let data;
    try { data = JSON.parse(text); } catch (e) { data = null; }
    if (!data || data.vokSaves !== 1 || typeof data.files !== 'object') return false;
    for (const [name, b64] of Object.entries(data.files)) {
      // Names stay inside /saves.
      const parts = name.split('/').filter((p) => p && p !== '.' && p !== '..');
      if (!parts.length || typeof b64 !== 'string') continue;
      let dir = SAVES;
      for (const p of parts.slice(0, -1)) { dir += '/' + p; try { FS.mkdir(dir); } catch (e) {} }
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      FS.writeFile(dir + '/' + parts[parts.length - 1], bytes);
    }
    syncSaves();
    return true;
  }
  window.vokSaves = { exportSaves, importSaves };
  document.getElementById('export').addEventListener('click', () => {
    if (typeof FS === 'undefined') return;
    const blob = new Blob([exportSaves()], { type: 'application/json' });
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = (document.title || 'vok') + '-saves.json';
    a.click();
    setTimeout(() => URL.revokeObjectURL(a.href), 1000);
  });
  const importFile = document.getElementById('import-file');
  document.getElementById('import').addEventListener('click', () => importFile.click());
  importFile.addEventListener('change', async () => {
    const file = importFile.files[0];
    if (!file || typeof FS === 'undefined') return;
    if (!importSaves(await file.text())) { say('Not a saves file'); return; }
    say('Saves imported; reload the page to play from them');
  });

  // Sound may start only after the player's first gesture.
  function resumeSound() {
    const ctx = typeof Module !== 'undefined' && Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state === 'suspended') ctx.resume();
  }
  for (const kind of ['pointerdown', 'keydown', 'touchend']) {
    document.addEventListener(kind, resumeSound, { capture: true });
  }

  // Touch, taken before the program's own touch handling sees it: one
  // finger is the left button (a tap a click; held or moved, a press that
  // follows the finger), a tap of two fingers the right button at the point
  // between them.
  function mouse(type, button, x, y) {
    canvas.dispatchEvent(new MouseEvent(type, {
      bubbles: true, cancelable: true, view: window, button,
      buttons: type === 'mouseup' ? 0 : 1 << (button === 2 ? 1 : 0), clientX: x, clientY: y }));
  }
  let touch = null;  // {fingers, x, y, t, pressed, timer}
  function press() {
    if (!touch || touch.pressed || touch.fingers > 1) return;
    clearTimeout(touch.timer);
    touch.pressed = true;
    mouse('mousemove', 0, touch.x, touch.y);
    mouse('mousedown', 0, touch.x, touch.y);
  }
  function onTouch(e) {
    if (e.target !== canvas) return;
    e.preventDefault();
    e.stopPropagation();
    resumeSound();
    const pts = Array.from(e.touches);
    if (e.type === 'touchstart') {
      if (!touch) touch = { fingers: 0, t: performance.now(), pressed: false };
      touch.fingers = Math.max(touch.fingers, pts.length);
      touch.x = pts.reduce((a, p) => a + p.clientX, 0) / pts.length;
      touch.y = pts.reduce((a, p) => a + p.clientY, 0) / pts.length;
      clearTimeout(touch.timer);
      // A second finger may follow at once; a lone finger presses soon.
      if (touch.fingers === 1) touch.timer = setTimeout(press, 150);
    } else if (e.type === 'touchmove' && touch && touch.fingers === 1) {
      touch.x = pts[0].clientX;
      touch.y = pts[0].clientY;
      press();
      mouse('mousemove', 0, touch.x, touch.y);
    } else if ((e.type === 'touchend' || e.type === 'touchcancel') && touch && pts.length === 0) {
      const t = touch;
      touch = null;
      clearTimeout(t.timer);
      if (t.fingers === 1) {
        if (!t.pressed && e.type === 'touchend') {
          mouse('mousemove', 0, t.x, t.y);
          mouse('mousedown', 0, t.x, t.y);
        }
        if (t.pressed || e.type === 'touchend') mouse('mouseup', 0, t.x, t.y);
      } else if (e.type === 'touchend' && performance.now() - t.t < 500) {
        mouse('mousemove', 2, t.x, t.y);
        mouse('mousedown', 2, t.x, t.y);
        mouse('mouseup', 2, t.x, t.y);
      }
    }
  }
  for (const kind of ['touchstart', 'touchmove', 'touchend', 'touchcancel']) {
    window.addEventListener(kind, onTouch, { capture: true, passive: false });
  }
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  // The game's files: one package, with its list.
  async function fetchPackage() {
    const list = await (await fetch('game.json')).json();
    const response = await fetch('game.data');
    if (!response.ok) throw new Error('game.data: ' + response.status);
    const total = list.size;
    const data = new Uint8Array(total);
    const reader = response.body.getReader();
    let got = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      if (got + value.length > total) throw new Error('game.data is larger than its list says');
      data.set(value, got);
      got += value.length;
      loading.value = got / total;
      say('Loading ' + Math.round((100 * got) / total) + '%');
    }
    if (got !== total) throw new Error('game.data is shorter than its list says');
    return { list, data };
  }

  function mkdirs(path) {
    let dir = '';
    for (const p of path.split('/').filter(Boolean)) {
      dir += '/' + p;
      try { FS.mkdir(dir); } catch (e) {}
    }
  }

  function start({ list, data }) {
    // The program's options are the page's own: a link cannot change where
    // the saves go or what the program writes.
    window.Module = {
      canvas,
      arguments: ['--save-dir', SAVES, ...(list.font ? ['--font', list.font] : []), GAME],
      print: (t) => console.log(t),
      printErr: (t) => console.warn(t),
      preRun: [() => {
        ENV.VOK_SYSTEM_DIALOGS = '0';  // the program's own dialogs, in the canvas
        if (list.font) ENV.VOK_FONT_FILE = list.font;  // the one font a face can come from
        // WebGL is not there for the program's own thread; it draws in software.
        ENV.SDL_RENDER_DRIVER = 'software';
        for (const f of list.files) {
          const slash = f.path.lastIndexOf('/');
          if (slash > 0) mkdirs(f.path.slice(0, slash));
          FS.writeFile(f.path, data.subarray(f.offset, f.offset + f.size));
        }
        mkdirs(SAVES);
        FS.mount(IDBFS, {}, SAVES);
        addRunDependency('saves');
        FS.syncfs(true, (err) => {
          if (err) console.error('vok: saves not read:', err);
          watchSaves();
          removeRunDependency('saves');
        });
      }],
      onRuntimeInitialized: () => {
        loading.style.display = 'none';
        say('Playing (' + Math.round(performance.now() - pageStart) + ' ms to start)');
        window.vokStartedMs = performance.now() - pageStart;
        canvas.focus();
      },
      onExit: (code) => { syncSaves(); say('The game ended (' + code + ')'); },
      onAbort: (what) => stop('The game stopped: ' + what),
    };
    const script = document.createElement('script');
    script.src = 'vok.js';
    document.body.appendChild(script);
  }

  fetchPackage().then(start, (err) => stop('The game could not be loaded: ' + err.message));
})();
