// A small DevTools-protocol client for headless Chromium over
// --remote-debugging-pipe (no network port, no WebSocket library).
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

class Browser {
  // Starts Chromium; `binary` defaults to Debian's.
  static async launch(binary = process.env.VOK_CHROMIUM || 'chromium') {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vok-chromium-'));
    const proc = spawn(binary, [
      '--headless=new', '--remote-debugging-pipe', '--no-sandbox', '--no-first-run',
      '--no-default-browser-check', '--disable-gpu', '--mute-audio',
      '--autoplay-policy=user-gesture-required', `--user-data-dir=${profile}`, 'about:blank',
    ], { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'], detached: true });
    const b = new Browser(proc, profile);
    await b.send('Target.setDiscoverTargets', { discover: true });
    return b;
  }

  constructor(proc, profile) {
    this.proc = proc;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.stderr = '';
    proc.stderr.on('data', (d) => { this.stderr = (this.stderr + d).slice(-4000); });
    let buffered = '';
    proc.stdio[4].on('data', (chunk) => {
      buffered += chunk.toString('utf8');
      let end;
      while ((end = buffered.indexOf('\0')) >= 0) {
        const message = JSON.parse(buffered.slice(0, end));
        buffered = buffered.slice(end + 1);
        if (message.id && this.pending.has(message.id)) {
          const { resolve, reject } = this.pending.get(message.id);
          this.pending.delete(message.id);
          if (message.error) reject(new Error(message.error.message));
          else resolve(message.result);
        } else {
          for (const l of this.listeners) l(message);
        }
      }
    });
    this.exited = new Promise((resolve) => proc.on('exit', resolve));
    this.exited.then(() => {
      for (const { reject } of this.pending.values()) reject(new Error('Chromium exited: ' + this.stderr));
      this.pending.clear();
    });
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      this.proc.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  on(listener) { this.listeners.push(listener); }

  // A new tab, attached, with its page and console events on.
  async newPage() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, sessionId, targetId);
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    return page;
  }

  async close() {
    try { await Promise.race([this.send('Browser.close'), this.exited]); } catch (e) { /* gone */ }
    // Chromium's helper processes are in the group it leads.
    try { process.kill(-this.proc.pid, 'SIGKILL'); } catch (e) { /* gone */ }
    await this.exited;
    try {
      fs.rmSync(this.profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    } catch (e) {
      console.error('cdp: could not remove ' + this.profile + ': ' + e.message);
    }
  }
}

class Page {
  constructor(browser, sessionId, targetId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.targetId = targetId;
    this.console = [];
    browser.on((m) => {
      if (m.sessionId !== sessionId) return;
      if (m.method === 'Runtime.consoleAPICalled') {
        this.console.push(m.params.args.map((a) => a.value !== undefined ? a.value : a.description).join(' '));
      } else if (m.method === 'Runtime.exceptionThrown') {
        this.console.push('exception: ' + JSON.stringify(m.params.exceptionDetails.exception || m.params.exceptionDetails.text));
      }
    });
  }

  send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error('page: ' + JSON.stringify(r.exceptionDetails));
    return r.result.value;
  }

  async navigate(url) { await this.send('Page.navigate', { url }); }
  async reload() { await this.send('Page.reload', { ignoreCache: true }); }

  // Waits until `expression` is true in the page, polling; false after
  // `timeoutMs`.
  async waitFor(expression, timeoutMs) {
    const until = Date.now() + timeoutMs;
    while (Date.now() < until) {
      try { if (await this.evaluate(expression)) return true; } catch (e) { /* page loading */ }
      await new Promise((r) => setTimeout(r, 50));
    }
    return false;
  }

  // A click at (x, y) of the 640×480 picture, through the page's real input.
  async click(x, y, button = 'left') {
    const r = await this.evaluate(`(() => { const b = document.getElementById('canvas').getBoundingClientRect();
      return [b.left, b.top, b.width / 640, b.height / 480]; })()`);
    const px = r[0] + (x + 0.5) * r[2], py = r[1] + (y + 0.5) * r[3];
    await this.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: px, y: py });
    await this.send('Input.dispatchMouseEvent', { type: 'mousePressed', x: px, y: py, button, clickCount: 1 });
    await this.send('Input.dispatchMouseEvent', { type: 'mouseReleased', x: px, y: py, button, clickCount: 1 });
  }

  // The program's 640×480 picture as the canvas holds it: RGB bytes, rows
  // top down.
  async canvasRgb() {
    const b64 = await this.evaluate(`(() => {
      const c = document.getElementById('canvas');
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      const rgb = new Uint8Array((d.length / 4) * 3);
      for (let i = 0, o = 0; i < d.length; i += 4) { rgb[o++] = d[i]; rgb[o++] = d[i + 1]; rgb[o++] = d[i + 2]; }
      let s = '';
      for (let i = 0; i < rgb.length; i += 8192) s += String.fromCharCode.apply(null, rgb.subarray(i, i + 8192));
      return [c.width, c.height, btoa(s)];
    })()`);
    return { width: b64[0], height: b64[1], rgb: Buffer.from(b64[2], 'base64') };
  }

  async move(x, y) {
    const r = await this.evaluate(`(() => { const b = document.getElementById('canvas').getBoundingClientRect();
      return [b.left, b.top, b.width / 640, b.height / 480]; })()`);
    await this.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: r[0] + (x + 0.5) * r[2], y: r[1] + (y + 0.5) * r[3] });
  }

  // A tap of one finger, or of two side by side around (x, y), through the
  // page's real touch input.
  async tap(x, y, fingers = 1) {
    const r = await this.evaluate(`(() => { const b = document.getElementById('canvas').getBoundingClientRect();
      return [b.left, b.top, b.width / 640, b.height / 480]; })()`);
    const px = r[0] + (x + 0.5) * r[2], py = r[1] + (y + 0.5) * r[3];
    const points = fingers === 1 ? [{ x: px, y: py }] : [{ x: px - 20, y: py, id: 1 }, { x: px + 20, y: py, id: 2 }];
    await this.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points });
    await new Promise((res) => setTimeout(res, 60));
    await this.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }

  async setViewport(width, height) {
    await this.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false });
  }
}

module.exports = { Browser };
