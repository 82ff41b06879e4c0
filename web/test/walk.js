// Plays a demo site in headless Chromium as a visitor does, through the
// page's real mouse and touch input, and compares the pictures with the
// native program's pictures of the same inputs:
//   node walk.js SITE_DIR OUTDIR REFDIR
// The first visit's save-file box (answered with a click, which also lets
// the sound start), the title, a new game's first page (a tap), the system
// menu (a tap of two fingers), its save page, the confirmation and a save
// into slot 1; a reload of the page, the title again (no box: Save.sav came
// back from IndexedDB) and the title's load page. Then the saves exported,
// the site's IndexedDB deleted, a new visit (the box again), the saves
// imported and a reload: the title without the box. Then a change to the
// saves kept over the page's hiding and a reload. Last, the picture's
// scale at two page sizes and the page served without the isolation
// headers.
// A step with REFDIR/NAME.rgb (640×480 RGB, rows top down) waits until the
// canvas equals it; the others until it has stopped changing. Each step's
// last picture goes to OUTDIR/NAME.rgb, and OUTDIR/results.json says what
// matched and how long it took. Every wait is bounded.
'use strict';
const fs = require('fs');
const path = require('path');
const { Browser } = require('./cdp.js');
const { serve } = require('../serve.js');

const [site, out, refs] = process.argv.slice(2);
if (!site || !out || !refs) {
  console.error('usage: node walk.js SITE_DIR OUTDIR REFDIR');
  process.exit(2);
}
fs.mkdirSync(out, { recursive: true });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Polls the canvas (every 150 ms, at most `ms`) until it equals `want`, or,
// without `want`, until it has stayed the same for a second. `nudge`, when
// given, is repeated every second meanwhile (a pointer move the program may
// not have been listening for yet).
async function settle(page, want, ms, nudge) {
  const until = Date.now() + ms;
  let last = null, sameSince = Date.now(), nudged = Date.now();
  while (Date.now() < until) {
    if (nudge && Date.now() - nudged >= 1000) {
      await nudge();
      nudged = Date.now();
    }
    let now;
    try { now = (await page.canvasRgb()).rgb; } catch (e) { await sleep(150); continue; }
    if (want ? now.equals(want) : last && now.equals(last)) {
      if (want || Date.now() - sameSince >= 1000) return { rgb: now, matched: true };
    } else {
      sameSince = Date.now();
    }
    last = now;
    await sleep(150);
  }
  return { rgb: last, matched: false };
}

(async () => {
  const results = { steps: {} };
  const { server, url } = await serve(site);
  const bare = await serve(site, { isolation: false });
  const browser = await Browser.launch();
  let failed = null;
  try {
    const page = await browser.newPage();
    await page.setViewport(800, 640);
    await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    let t = Date.now();
    // One step: the action, then the picture awaited (as REFDIR/ref.rgb
    // when there is one) and kept as OUTDIR/name.rgb.
    const step = async (name, act, ref = name, nudge = undefined) => {
      if (act) await act();
      const refFile = path.join(refs, ref + '.rgb');
      const want = fs.existsSync(refFile) ? fs.readFileSync(refFile) : null;
      const got = await settle(page, want, 20000, nudge);
      got.ms = Date.now() - t;
      got.compared = !!want;
      t = Date.now();
      if (got.rgb) fs.writeFileSync(path.join(out, name + '.rgb'), got.rgb);
      delete got.rgb;
      results.steps[name] = got;
      return got;
    };
    const start = async (how) => {
      await page.evaluate('window.vokStartedMs = undefined, true').catch(() => {});
      await how();
      if (!(await page.waitFor('window.vokStartedMs !== undefined', 60000))) {
        throw new Error('the page did not start: ' + (await page.evaluate('document.body.innerText')));
      }
    };
    const synced = () => page.evaluate('window.vokSavesSynced || 0');
    const waitSynced = (n) => page.waitFor(`(window.vokSavesSynced || 0) > ${n}`, 10000);
    const sound = 'Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "none"';

    await start(() => page.navigate(url));
    results.runtimeStartedMs = await page.evaluate('window.vokStartedMs');
    await step('dialog');  // the first visit makes Save.sav and says so
    results.soundBeforeClick = await page.evaluate(sound);
    await step('title', () => page.click(320, 271));  // the box's OK
    results.soundAfterClick = await page.evaluate(sound);
    await step('page', () => page.tap(320, 190));  // new game
    await step('menu', () => page.tap(320, 240, 2));  // two fingers: the right button
    await step('savepage', () => page.click(192, 422));
    await step('confirm', () => page.click(222, 153));  // slot 1
    let n = await synced();
    const saved = await step('saved', () => page.click(288, 253));  // yes
    saved.synced = await waitSynced(n);

    let t1 = Date.now();
    await start(() => page.reload());
    const hover = () => page.move(320, 271);  // where the box's OK was
    await step('title-again', hover, 'title', hover);
    results.reloadToTitleMs = Date.now() - t1;
    await step('loadpage', () => page.click(320, 230));

    // Exported, gone from the browser, imported: the save is back.
    const exported = await page.evaluate('window.vokSaves.exportSaves()');
    results.exportedFiles = Object.keys(JSON.parse(exported).files);
    await page.navigate(url + 'game.json');  // the site's origin, without the program
    await page.evaluate(`new Promise((ok) => { const r = indexedDB.deleteDatabase('/saves');
      r.onsuccess = r.onerror = r.onblocked = () => ok(true); })`);
    await start(() => page.navigate(url));
    await step('dialog-again');
    n = await synced();
    results.imported = await page.evaluate(`window.vokSaves.importSaves(${JSON.stringify(exported)})`);
    results.importSynced = await waitSynced(n);
    await start(() => page.reload());
    await step('title-imported', hover, 'title', hover);

    // A change to the saves that nothing else writes back is kept when the
    // page is hidden.
    n = await synced();
    await page.evaluate("FS.mkdir('/saves/kept-on-hide'), window.dispatchEvent(new Event('pagehide')), true");
    results.hideSynced = await waitSynced(n);
    await start(() => page.reload());
    results.keptOverHide = await page.evaluate(
      "(() => { try { return FS.isDir(FS.stat('/saves/kept-on-hide').mode); } catch (e) { return false; } })()");
    fs.writeFileSync(path.join(out, 'console.txt'), page.console.join('\n') + '\n');

    // Whole multiples while they fit, else smooth.
    const scale = `(() => { const c = document.getElementById('canvas');
      return [c.clientWidth, c.clientHeight, c.classList.contains('whole')]; })()`;
    await page.setViewport(1400, 1100);
    await sleep(200);
    results.scaleLarge = await page.evaluate(scale);
    await page.setViewport(500, 420);
    await sleep(200);
    results.scaleSmall = await page.evaluate(scale);

    const plain = await browser.newPage();
    await plain.navigate(bare.url);
    results.withoutIsolation = await plain.waitFor(
      "document.getElementById('notice').textContent.includes('Cross-Origin-Opener-Policy')", 15000);
  } catch (e) {
    failed = e;
  }
  fs.writeFileSync(path.join(out, 'results.json'), JSON.stringify(results, null, 1) + '\n');
  await browser.close();
  server.close();
  bare.server.close();
  if (failed) {
    console.error('walk: ' + failed.stack);
    process.exit(1);
  }
})();
