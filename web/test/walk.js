// Plays a demo site in headless Chromium as a visitor does, through the
// page's real mouse input, and compares the pictures with the native
// program's pictures of the same inputs:
//   node walk.js SITE_DIR OUTDIR REFDIR
// The steps: the first visit's save-file box (answered), the title, a new
// game's first page, the system menu, its save page, the confirmation and a
// save into slot 1; then a reload of the page, the title again (no box:
// Save.sav came back from IndexedDB) and the title's load page. For a step
// with REFDIR/NAME.rgb (640×480 RGB, rows top down) the picture is awaited
// until it equals that one; for the others, until it has stopped changing.
// Each step's last picture goes to OUTDIR/NAME.rgb, and OUTDIR/results.json
// says which matched and how long each took. Last, the page served without
// the isolation headers must say so. Every wait is bounded.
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

const steps = [
  { name: 'dialog', first: true },
  { name: 'title', act: (p) => p.click(320, 271) },  // the box's OK
  { name: 'page', act: (p) => p.click(320, 190) },  // new game
  { name: 'menu', act: (p) => p.click(320, 240, 'right') },
  { name: 'savepage', act: (p) => p.click(192, 422) },
  { name: 'confirm', act: (p) => p.click(222, 153) },  // slot 1
  { name: 'saved', act: (p) => p.click(288, 253), synced: true },  // yes
  { name: 'title-again', reload: true, act: (p) => p.move(320, 271) },
  { name: 'loadpage', act: (p) => p.click(320, 230) },
];

// Polls the canvas (every 150 ms, at most `ms`) until it equals `want`, or,
// without `want`, until it has stayed the same for a second.
async function await_(page, want, ms) {
  const until = Date.now() + ms;
  let last = null, sameSince = Date.now();
  while (Date.now() < until) {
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
    const started = async () => {
      if (!(await page.waitFor('window.vokStartedMs !== undefined', 60000))) {
        throw new Error('the page did not start: ' + (await page.evaluate('document.body.innerText')));
      }
    };
    let t = Date.now();
    for (const step of steps) {
      if (step.first) {
        await page.navigate(url);
        await started();
        results.runtimeStartedMs = await page.evaluate('window.vokStartedMs');
      }
      if (step.reload) {
        await page.evaluate('window.vokStartedMs = undefined, true');
        await page.reload();
        await started();
        await sleep(300);
      }
      const synced = await page.evaluate('window.vokSavesSynced || 0');
      if (step.act) await step.act(page);
      const refFile = path.join(refs, step.name + '.rgb');
      const want = fs.existsSync(refFile) ? fs.readFileSync(refFile) : null;
      const got = await await_(page, want, 20000);
      if (step.synced) {
        got.synced = await page.waitFor(`(window.vokSavesSynced || 0) > ${synced}`, 10000);
      }
      got.ms = Date.now() - t;
      got.compared = !!want;
      t = Date.now();
      if (got.rgb) fs.writeFileSync(path.join(out, step.name + '.rgb'), got.rgb);
      delete got.rgb;
      results.steps[step.name] = got;
    }
    fs.writeFileSync(path.join(out, 'console.txt'), page.console.join('\n') + '\n');

    const plain = await browser.newPage();
    await plain.navigate(bare.url);
    results.withoutIsolation = (await plain.waitFor(
      "document.getElementById('notice').textContent.includes('Cross-Origin-Opener-Policy')", 15000));
  } catch (e) {
    failed = e;
  }
  fs.writeFileSync(path.join(out, 'results.json'), JSON.stringify(results, null, 1) + '\n');
  await browser.close();
  server.close();
  bare.server.close();
  if (failed) {
    console.error('walk: ' + failed.message);
    process.exit(1);
  }
})();
