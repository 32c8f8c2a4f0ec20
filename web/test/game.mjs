// What the browser tests and measurements share: the served build, the phone metrics, where the
// game's buttons are, and reading the player's store out of the page.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { sleep } from './cdp.mjs';

// A 2340x1080 phone in landscape, and a tablet.
export const METRICS = {
  phone: { name: 'phone', width: 780, height: 360, ratio: 3 },
  tablet: { name: 'tablet', width: 1024, height: 768, ratio: 2 },
};

// Where a finger goes, as fractions of the screen; the menus lay out by the screen's shape, so
// each shape has its own places (taken from the game's screens at these sizes).
export const PLACES = {
  phone: {
    claim: [0.402, 0.774], campaign: [0.5, 0.415], twoPlayers: [0.5, 0.729], level1: [0.286, 0.345],
    start: [0.5, 0.86],
  },
  tablet: {
    claim: [0.380, 0.706], campaign: [0.5, 0.436], twoPlayers: [0.5, 0.672], level1: [0.239, 0.383],
    start: [0.5, 0.770],
  },
};

export function gameUrl(base, args = []) {
  const q = ['arg=--verbose', ...args.map((a) => 'arg=' + encodeURIComponent(a))];
  return `${base}?${q.join('&')}`;
}

// Waits until the game shows its first frame with every picture; returns that console line.
export async function waitReady(page, timeoutMs = 90000) {
  return page.waitFor(/first frame with every picture shown/, timeoutMs);
}

// The player's settings store as the game has it now (the page's file system), as a
// key -> value map; null while there is none. Reads the database with its write-ahead log.
export async function readStore(page) {
  const files = await page.eval(`(() => {
    if (typeof Module === 'undefined' || !Module.FS) return null;
    const FS = Module.FS;
    const found = [];
    const walk = (dir, depth) => {
      if (depth > 6) return;
      let names;
      try { names = FS.readdir(dir); } catch (e) { return; }
      for (const n of names) {
        if (n === '.' || n === '..') continue;
        const p = (dir === '/' ? '' : dir) + '/' + n;
        if (p === '/proc' || p === '/dev' || p === '/content' || p === '/usr') continue;
        let st;
        try { st = FS.stat(p); } catch (e) { continue; }
        if (FS.isDir(st.mode)) walk(p, depth + 1);
        else if (/settings\\.sqlite(-wal)?$/.test(n)) found.push(p);
      }
    };
    walk('/', 0);
    const out = {};
    for (const p of found) {
      const bytes = FS.readFile(p);
      let s = '';
      for (let i = 0; i < bytes.length; i += 8192) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
      out[p] = btoa(s);
    }
    return out;
  })()`);
  if (!files) return null;
  const main = Object.keys(files).find((p) => p.endsWith('settings.sqlite'));
  if (!main) return null;
  return parseStore(Buffer.from(files[main], 'base64'),
    files[main + '-wal'] ? Buffer.from(files[main + '-wal'], 'base64') : null);
}

export function parseStore(db, wal) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'nockout-store-'));
  try {
    fs.writeFileSync(path.join(dir, 's.sqlite'), db);
    if (wal) fs.writeFileSync(path.join(dir, 's.sqlite-wal'), wal);
    const py = 'import sqlite3,json,sys\n' +
      'c=sqlite3.connect(sys.argv[1])\n' +
      'print(json.dumps({k: v for k, _, v in c.execute("select key, kind, value from settings")}))\n';
    const r = spawnSync('python3', ['-c', py, path.join(dir, 's.sqlite')], { encoding: 'utf8' });
    if (r.status !== 0) throw new Error('store does not read: ' + r.stderr.trim());
    return JSON.parse(r.stdout);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// Polls fn until it returns something truthy.
export async function until(fn, timeoutMs, what) {
  const end = Date.now() + timeoutMs;
  let last;
  while (Date.now() < end) {
    try {
      last = await fn();
      if (last) return last;
    } catch (e) {
      last = e;
    }
    await sleep(250);
  }
  throw new Error(`${what}: not within ${timeoutMs} ms (last: ${last instanceof Error ? last.message : JSON.stringify(last)})`);
}

// The IndexedDB copy of the store, read straight from the browser's database (what a next
// visit gets), as {name: [db, path]} of the settings file; null when there is none.
export async function idbStoreFile(page) {
  return page.eval(`(async () => {
    const dbs = indexedDB.databases ? await indexedDB.databases() : [];
    for (const { name } of dbs) {
      const db = await new Promise((ok, bad) => { const r = indexedDB.open(name); r.onsuccess = () => ok(r.result); r.onerror = () => bad(r.error); });
      if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); continue; }
      const keys = await new Promise((ok) => { const r = db.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys(); r.onsuccess = () => ok(r.result); });
      db.close();
      const key = keys.find((k) => /settings\\.sqlite$/.test(k));
      if (key) return { db: name, key };
    }
    return null;
  })()`);
}

// Shots and hits as the game reports them with --verbose.
export const SHOT = /bow: team (-?\d+) looses (\d+) arrow\(s\) at frame (\d+)/;
export const HIT = /arrow: hits team (-?\d+)/;
export function shotsSince(page, t) {
  return page.console.filter((l) => l.t >= t && SHOT.test(l.text)).map((l) => {
    const m = SHOT.exec(l.text);
    return { team: Number(m[1]), arrows: Number(m[2]), frame: Number(m[3]) };
  });
}
export function hitsSince(page, t) {
  return page.console.filter((l) => l.t >= t && HIT.test(l.text)).map((l) => Number(HIT.exec(l.text)[1]));
}
