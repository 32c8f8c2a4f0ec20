// The browser tests: the built page in headless Chromium at a phone's and a tablet's metrics,
// played with real touch points. Screenshots go to build/web-test/. Ends with "N passed, M failed".
//   node --experimental-websocket web/test/run.mjs build/web [name filter]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { Browser, sleep } from './cdp.mjs';
import { METRICS, PLACES, gameUrl, waitReady, readStore, until, idbStoreFile, shotsSince, hitsSince } from './game.mjs';
import { serve } from '../serve.mjs';
import { onlineTests } from './online.mjs';

const dir = path.resolve(process.argv[2] || 'build/web');
const filter = process.argv[3] ? new RegExp(process.argv[3]) : null;
const shots = path.resolve(dir, '..', 'web-test');
fs.mkdirSync(shots, { recursive: true });

const tests = [];
const test = (name, fn) => tests.push({ name, fn });

function check(cond, what) {
  if (!cond) throw new Error(what);
}

let base;

// A fresh browser profile (no store, no offline copy) with one page at the given metrics.
async function freshPage(m, profileDir) {
  const browser = await Browser.launch(profileDir);
  const page = await browser.newPage();
  await page.emulate(m);
  return { browser, page };
}

async function withPage(m, fn, profileDir) {
  const { browser, page } = await freshPage(m, profileDir);
  try {
    return await fn(page, browser);
  } catch (e) {
    try {
      await page.screenshot(path.join(shots, `failed-${m.name}-${Date.now()}.png`));
    } catch {
      // the page may be gone
    }
    throw e;
  } finally {
    await browser.close();
  }
}

// The campaign's unlocked levels, as the store keeps them ("level:stars" entries joined by "-").
const unlocked = (s) => (s && s.UnlockedCampaign ? String(s.UnlockedCampaign).split('-').length : 0);

async function coins(page) {
  const s = await readStore(page);
  return s ? Number(s.Coin || 0) : null;
}

for (const m of Object.values(METRICS)) {
  const at = PLACES[m.name];

  test(`${m.name}: the page loads to the menu, sharp at the device's pixel ratio`, () => withPage(m, async (page) => {
    await page.goto(gameUrl(base));
    await waitReady(page);
    await sleep(1500);
    const size = await page.eval(`({ w: document.getElementById('canvas').width, h: document.getElementById('canvas').height,
      cw: innerWidth, ch: innerHeight, dpr: devicePixelRatio })`);
    check(size.cw === m.width && size.ch === m.height, `page is ${size.cw}x${size.ch} CSS px`);
    check(size.w === m.width * m.ratio && size.h === m.height * m.ratio,
      `canvas backing store ${size.w}x${size.h}, expected ${m.width * m.ratio}x${m.height * m.ratio}`);
    check(page.errors.length === 0, 'page errors: ' + page.errors.join('; '));
    await page.screenshot(path.join(shots, `${m.name}-menu.png`));
  }));

  test(`${m.name}: taps claim the daily reward and open campaign 1-1`, () => withPage(m, async (page) => {
    await page.goto(gameUrl(base));
    await waitReady(page);
    await sleep(1500);
    const before = await coins(page);
    await page.tap(...at.claim);
    const after = await until(async () => { const c = await coins(page); return c > (before || 0) ? c : 0; },
      10000, 'coins after the claim');
    check(after - (before || 0) === 500, `the day-1 claim gave ${after - (before || 0)} coins`);
    await sleep(1500);
    await page.screenshot(path.join(shots, `${m.name}-claimed.png`));
    await page.tap(...at.campaign);
    await sleep(2000);
    await page.screenshot(path.join(shots, `${m.name}-map.png`));
    const energy = Number((await readStore(page)).Energy ?? 60);
    await page.tap(...at.level1);
    // Starting a level spends energy; the match scene follows.
    await until(async () => { const s = await readStore(page); return s && Number(s.Energy ?? 60) < energy; }, 10000,
      'energy spent on starting level 1-1');
    await sleep(2000);
    await page.screenshot(path.join(shots, `${m.name}-pregame.png`));
    const t0 = Date.now();
    await page.tap(...at.start);
    // The match runs: the computer's archer shoots.
    await until(() => shotsSince(page, t0).length > 0, 30000, 'a shot in the match');
    await page.screenshot(path.join(shots, `${m.name}-match.png`));
  }));
}

// Pulling back from the archer's side of the screen: the left archer pulls to the lower left and
// shoots up and to the right; the right one mirrors it. Several aims, the likeliest first (the
// first one hits at both metrics; the others are there for a gust of arrow spread).
const AIMS = [[0.10, 0.03], [0.08, 0.02], [0.14, 0.05], [0.12, 0.04], [0.10, 0.06], [0.09, 0.01]];
const leftDrag = ([dx, dy]) => ({ from: [0.30, 0.45], to: [0.30 - dx, 0.45 + dy] });
const rightDrag = ([dx, dy]) => ({ from: [0.70, 0.45], to: [0.70 + dx, 0.45 + dy] });
// A seeded duel: the platforms and the arrows' spread come out the same every run, so the aims
// below meet the same field.
const duelUrl = () => gameUrl(base, ['--scene', 'gameplay-2players', '--duel-screen', 'ingame', '--seed', '1']);

for (const m of Object.values(METRICS)) {
  test(`${m.name}: a touch drag aims and releases a shot, and a hit shows`, () => withPage(m, async (page) => {
    await page.goto(duelUrl());
    await waitReady(page);
    await sleep(1500);
    await page.screenshot(path.join(shots, `${m.name}-duel.png`));
    for (const aim of AIMS) {
      const t0 = Date.now();
      await page.drag([leftDrag(aim)]);
      await until(() => shotsSince(page, t0).length > 0, 5000, 'a shot after the drag');
      const shot = shotsSince(page, t0)[0];
      check(shot.arrows >= 1, 'the shot has no arrow');
      try {
        await until(() => hitsSince(page, t0).some((team) => team !== shot.team), 3000, 'a hit');
        await sleep(300);
        await page.screenshot(path.join(shots, `${m.name}-hit.png`));
        return;
      } catch {
        // a miss: aim again
      }
      await sleep(600);
    }
    throw new Error('no aim of ' + AIMS.length + ' hit the other archer');
  }));

  test(`${m.name}: two fingers dragging at once fire both archers' arrows in the same frame`, () => withPage(m, async (page) => {
    await page.goto(duelUrl());
    await waitReady(page);
    await sleep(1500);
    const t0 = Date.now();
    await page.drag([leftDrag(AIMS[0]), rightDrag(AIMS[0])], { holdMs: 300 });
    await until(() => new Set(shotsSince(page, t0).map((s) => s.team)).size >= 2, 5000, 'both archers shooting');
    const s = shotsSince(page, t0);
    const [a, b] = [s.find((x) => x.team === s[0].team), s.find((x) => x.team !== s[0].team)];
    check(a.frame === b.frame, `the shots left in frames ${a.frame} and ${b.frame}`);
    await sleep(200);
    await page.screenshot(path.join(shots, `${m.name}-two-fingers.png`));
  }));
}

// A win in campaign 1-1 (played by the computer for the player), the browser process killed right
// after it, then the next visit and a reload: the win's coins and the unlocked level stay.
test('phone: a tab killed right after a campaign win keeps its coins; a reload keeps them and the unlocked level', async () => {
  const m = METRICS.phone;
  // The computer plays the win at the phone's size in CSS pixels at ratio 1 (software WebGL
  // paints a 2340x1080 canvas slowly here); the next visit is at the phone's own ratio.
  const small = { ...m, ratio: 1 };
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'nockout-profile-'));
  let won;
  await (async () => {
    const { browser, page } = await freshPage(small, profile);
    try {
      await page.goto(gameUrl(base, ['--scene', 'gameplay-campaign', '--level', '1-1', '--autoplay']));
      await waitReady(page);
      const start = (await readStore(page)) || {};
      won = await until(async () => {
        const s = await readStore(page);
        return s && Number(s.Coin || 0) > Number(start.Coin || 0) && unlocked(s) > unlocked(start) ? s : null;
      }, 480000, 'a win of level 1-1');
      // The game marks when its writes have reached IndexedDB (a few milliseconds); the tab dies
      // then, without any unload or page-hide.
      await until(() => page.eval('!!(Module.nockoutSync && Module.nockoutSync.done)'), 2000, 'the write-back').catch(() => {});
    } finally {
      await browser.kill();
    }
  })();
  const after = await withPage(m, async (page) => {
    await page.goto(gameUrl(base));
    await waitReady(page);
    const s = await readStore(page);
    await sleep(1000);
    await page.screenshot(path.join(shots, 'phone-after-kill.png'));
    await page.reload();
    await waitReady(page);
    const r = await readStore(page);
    return { s, r };
  }, profile);
  for (const [what, s] of [['after the killed tab', after.s], ['after a reload', after.r]]) {
    check(s, `no store ${what}`);
    check(Number(s.Coin) >= Number(won.Coin), `${what}: ${s.Coin} coins, the win left ${won.Coin}`);
    check(unlocked(s) >= unlocked(won), `${what}: unlocked "${s.UnlockedCampaign}", the win left "${won.UnlockedCampaign}"`);
  }
  fs.rmSync(profile, { recursive: true, force: true });
});

// A store in IndexedDB that does not read: the game's own message on the page, and the store is
// left as it was (never replaced by a fresh one).
test('phone: a damaged store in IndexedDB stops with the game\'s message, never a blank canvas or a reset', () => withPage(METRICS.phone, async (page) => {
  await page.goto(gameUrl(base));
  await waitReady(page);
  await sleep(2000);
  const where = await until(() => idbStoreFile(page), 10000, 'the store in IndexedDB');
  await page.goto(base + 'floor/');
  const garbage = 'not a database '.repeat(300);
  await page.eval(`(async () => {
    const db = await new Promise((ok, bad) => { const r = indexedDB.open(${JSON.stringify(where.db)}); r.onsuccess = () => ok(r.result); r.onerror = () => bad(r.error); });
    const tx = db.transaction('FILE_DATA', 'readwrite');
    const store = tx.objectStore('FILE_DATA');
    const entry = await new Promise((ok) => { const r = store.get(${JSON.stringify(where.key)}); r.onsuccess = () => ok(r.result); });
    entry.contents = new TextEncoder().encode(${JSON.stringify(garbage)});
    entry.timestamp = new Date();
    store.put(entry, ${JSON.stringify(where.key)});
    await new Promise((ok) => { tx.oncomplete = ok; });
    db.close();
  })()`);
  await page.goto(gameUrl(base));
  const text = await until(() => page.eval(`(() => { const m = document.getElementById('message');
    return m && getComputedStyle(m).display !== 'none' && m.textContent.trim() ? m.textContent.trim() : null; })()`),
  30000, 'the message on the page');
  await page.screenshot(path.join(shots, 'phone-damaged-store.png'));
  check(text.length > 10, 'message: ' + text);
  await sleep(2000);
  const kept = await page.eval(`(async () => {
    const db = await new Promise((ok) => { const r = indexedDB.open(${JSON.stringify(where.db)}); r.onsuccess = () => ok(r.result); });
    const entry = await new Promise((ok) => { const r = db.transaction('FILE_DATA').objectStore('FILE_DATA').get(${JSON.stringify(where.key)}); r.onsuccess = () => ok(r.result); });
    db.close();
    return new TextDecoder().decode(entry.contents);
  })()`);
  check(kept === garbage, 'the damaged store was replaced');
}));

// The online duel against the desktop game and the relay, both built beside the page.
onlineTests(test, {
  release: path.resolve(dir, '..', 'release'), metrics: METRICS, withPage, gameUrl, base: () => base, shots, check,
});

let passed = 0;
let failed = 0;
const server = await serve(dir, 0);
base = `http://127.0.0.1:${server.address().port}/`;
for (const t of tests) {
  if (filter && !filter.test(t.name)) continue;
  const t0 = Date.now();
  try {
    await t.fn();
    passed++;
    console.log(`ok    ${t.name} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
  } catch (e) {
    failed++;
    console.log(`FAIL  ${t.name} (${((Date.now() - t0) / 1000).toFixed(1)} s)\n      ${String(e.stack || e).split('\n').join('\n      ')}`);
  }
}
server.close();
console.log(`screenshots: ${shots}`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
