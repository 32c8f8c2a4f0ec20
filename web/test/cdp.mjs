// A small driver of headless Chromium over its DevTools protocol (node's WebSocket; run node
// with --experimental-websocket). One browser process, one page at a time.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function chromiumPath() {
  for (const p of [process.env.CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser']) {
    if (p && fs.existsSync(p)) return p;
  }
  throw new Error('no chromium found (apt-get install chromium)');
}

export class Browser {
  // profileDir: keep it to reopen the same IndexedDB after the process is ended.
  static async launch(profileDir) {
    const dir = profileDir || fs.mkdtempSync(path.join(os.tmpdir(), 'nockout-chromium-'));
    const args = [
      '--headless=new', '--remote-debugging-port=0', `--user-data-dir=${dir}`, '--no-first-run',
      '--no-default-browser-check', '--disable-background-networking', '--disable-extensions',
      '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--ignore-gpu-blocklist',
      '--autoplay-policy=no-user-gesture-required', '--disable-renderer-backgrounding',
      '--disable-background-timer-throttling', '--disable-backgrounding-occluded-windows',
      '--window-size=1280,800', 'about:blank',
    ];
    if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
    const proc = spawn(chromiumPath(), args, { stdio: ['ignore', 'ignore', 'pipe'], detached: false });
    const wsUrl = await new Promise((resolve, reject) => {
      let err = '';
      const timer = setTimeout(() => reject(new Error('chromium did not start: ' + err.slice(-2000))), 30000);
      proc.stderr.on('data', (d) => {
        err += d;
        const m = /DevTools listening on (ws:\/\/\S+)/.exec(err);
        if (m) {
          clearTimeout(timer);
          resolve(m[1]);
        }
      });
      proc.on('exit', (code) => reject(new Error(`chromium exited (${code}): ${err.slice(-2000)}`)));
    });
    proc.stderr.resume();
    const b = new Browser(proc, dir, !profileDir);
    await b.connect(wsUrl);
    return b;
  }

  // owned: the profile folder was made for this browser alone and goes with it.
  constructor(proc, dir, owned = false) {
    this.proc = proc;
    this.dir = dir;
    this.owned = owned;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
  }

  connect(url) {
    return new Promise((resolve, reject) => {
      this.ws = new WebSocket(url);
      this.ws.onopen = () => resolve();
      this.ws.onerror = (e) => reject(new Error('devtools socket: ' + (e.message || 'error')));
      this.ws.onmessage = (ev) => {
        const msg = JSON.parse(typeof ev.data === 'string' ? ev.data : Buffer.from(ev.data).toString());
        if (msg.id && this.pending.has(msg.id)) {
          const { resolve: ok, reject: bad, method } = this.pending.get(msg.id);
          this.pending.delete(msg.id);
          if (msg.error) bad(new Error(`${method}: ${msg.error.message}`));
          else ok(msg.result);
        } else if (msg.method) {
          for (const l of this.listeners) l(msg);
        }
      };
      this.ws.onclose = () => {
        for (const { reject: bad, method } of this.pending.values()) bad(new Error(`${method}: browser gone`));
        this.pending.clear();
      };
    });
  }

  send(method, params = {}, sessionId = undefined, timeoutMs = 60000) {
    const id = this.nextId++;
    const msg = { id, method, params };
    if (sessionId) msg.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(id);
        reject(new Error(`${method}: no answer in ${timeoutMs} ms`));
      }, timeoutMs);
      this.pending.set(id, {
        method,
        resolve: (r) => { clearTimeout(timer); resolve(r); },
        reject: (e) => { clearTimeout(timer); reject(e); },
      });
      this.ws.send(JSON.stringify(msg));
    });
  }

  on(fn) {
    this.listeners.push(fn);
    return () => { this.listeners = this.listeners.filter((l) => l !== fn); };
  }

  async newPage() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, targetId, sessionId);
    await page.init();
    return page;
  }

  // Ends the browser the way a phone kills a tab: no unload, no clean shutdown.
  async kill() {
    if (this.proc.exitCode === null) {
      const gone = new Promise((r) => this.proc.once('exit', r));
      this.proc.kill('SIGKILL');
      await gone;
    }
    if (this.owned) {
      try {
        fs.rmSync(this.dir, { recursive: true, force: true, maxRetries: 3 });
      } catch {
        // a helper process of the browser may still hold a file: the folder is only litter
      }
    }
  }

  async close() {
    try {
      await this.send('Browser.close', {}, undefined, 5000);
    } catch {
      // already gone
    }
    await sleep(200);
    await this.kill();
  }
}

export class Page {
  constructor(browser, targetId, sessionId) {
    this.b = browser;
    this.targetId = targetId;
    this.sessionId = sessionId;
    this.console = [];
    this.errors = [];
    this.waiters = [];
    browser.on((msg) => {
      if (msg.sessionId !== sessionId) return;
      if (msg.method === 'Runtime.consoleAPICalled') {
        const text = msg.params.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || '')).join(' ');
        this.addLine(text);
      } else if (msg.method === 'Runtime.exceptionThrown') {
        const d = msg.params.exceptionDetails;
        const text = 'exception: ' + ((d.exception && d.exception.description) || d.text);
        this.errors.push(text);
        this.addLine(text);
      } else if (msg.method === 'Log.entryAdded') {
        this.addLine(`${msg.params.entry.level}: ${msg.params.entry.text}`);
      }
    });
  }

  addLine(text) {
    this.console.push({ t: Date.now(), text });
    if (process.env.NOCKOUT_WEB_VERBOSE) console.log('  page> ' + text);
    for (const w of [...this.waiters]) {
      if (w.re.test(text)) {
        this.waiters = this.waiters.filter((x) => x !== w);
        w.resolve(text);
      }
    }
  }

  send(method, params = {}, timeoutMs) {
    return this.b.send(method, params, this.sessionId, timeoutMs);
  }

  async init() {
    await this.send('Runtime.enable');
    await this.send('Page.enable');
    await this.send('Log.enable');
  }

  // Phone metrics: CSS size, pixel ratio, touch with several points.
  async emulate({ width, height, ratio, mobile = true }) {
    await this.send('Emulation.setDeviceMetricsOverride', {
      width, height, deviceScaleFactor: ratio, mobile,
      screenOrientation: width > height ? { type: 'landscapePrimary', angle: 90 } : { type: 'portraitPrimary', angle: 0 },
    });
    await this.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    await this.send('Emulation.setEmitTouchEventsForMouse', { enabled: false });
    this.metrics = { width, height, ratio };
  }

  async goto(url) {
    this.console = [];
    this.errors = [];
    const loaded = new Promise((resolve) => {
      const off = this.b.on((msg) => {
        if (msg.sessionId === this.sessionId && msg.method === 'Page.loadEventFired') {
          off();
          resolve();
        }
      });
    });
    await this.send('Page.navigate', { url });
    await loaded;
  }

  async reload() {
    this.console = [];
    this.errors = [];
    const loaded = new Promise((resolve) => {
      const off = this.b.on((msg) => {
        if (msg.sessionId === this.sessionId && msg.method === 'Page.loadEventFired') {
          off();
          resolve();
        }
      });
    });
    await this.send('Page.reload', { ignoreCache: false });
    await loaded;
  }

  // Resolves with the first console line (already seen or coming) that matches re.
  waitFor(re, timeoutMs = 30000, since = 0) {
    const seen = this.console.find((l) => l.t >= since && re.test(l.text));
    if (seen) return Promise.resolve(seen.text);
    return new Promise((resolve, reject) => {
      const w = { re, resolve };
      this.waiters.push(w);
      setTimeout(() => {
        if (this.waiters.includes(w)) {
          this.waiters = this.waiters.filter((x) => x !== w);
          reject(new Error(`no console line like ${re} in ${timeoutMs} ms; last lines:\n    ` +
            this.console.slice(-12).map((l) => l.text).join('\n    ')));
        }
      }, timeoutMs);
    });
  }

  async eval(expression, awaitPromise = true) {
    const r = await this.send('Runtime.evaluate', { expression, awaitPromise, returnByValue: true });
    if (r.exceptionDetails) throw new Error('eval: ' + (r.exceptionDetails.exception?.description || r.exceptionDetails.text));
    return r.result.value;
  }

  async screenshot(file) {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, Buffer.from(data, 'base64'));
    return file;
  }

  // Touch points in CSS pixels: [{x, y, id}].
  touch(type, points) {
    return this.send('Input.dispatchTouchEvent', {
      type,
      touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: p.id ?? 0, radiusX: 4, radiusY: 4, force: 1 })),
    });
  }

  // Resolves once the page has drawn `n` more frames: on a slow machine a finger is held until
  // the game has seen it, however long its frames are.
  frames(n = 2) {
    return this.eval(`new Promise((done) => { let left = ${n};
      const next = () => (--left <= 0 ? done(true) : requestAnimationFrame(next)); requestAnimationFrame(next); })`);
  }

  // A tap at a fraction of the screen (fx, fy in 0..1).
  async tap(fx, fy) {
    const p = { x: fx * this.metrics.width, y: fy * this.metrics.height, id: 1 };
    await this.touch('touchStart', [p]);
    await sleep(80);
    await this.frames();
    await this.touch('touchEnd', []);
    await sleep(120);
  }

  // Several fingers dragging at once: each path is {from: [fx, fy], to: [fx, fy]}; every step
  // moves all of them in the same event.
  async drag(paths, { steps = 20, stepMs = 25, holdMs = 150 } = {}) {
    const at = (k) => paths.map((p, i) => ({
      id: i + 1,
      x: (p.from[0] + (p.to[0] - p.from[0]) * k) * this.metrics.width,
      y: (p.from[1] + (p.to[1] - p.from[1]) * k) * this.metrics.height,
    }));
    await this.touch('touchStart', at(0));
    await sleep(stepMs);
    await this.frames();
    for (let s = 1; s <= steps; ++s) {
      await this.touch('touchMove', at(s / steps));
      await sleep(stepMs);
    }
    await sleep(holdMs);
    await this.frames();
    await this.touch('touchEnd', []);
  }
}
