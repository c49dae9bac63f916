// Shared browser-test helpers: Debian's chromium as a phone, the game's state JSON, checks.
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';

// The chromium binary: $CHROMIUM, else the first chromium on PATH.
export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try { return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim(); } catch { /* next */ }
  }
  throw new Error('no chromium on PATH (set CHROMIUM)');
}

// A phone-sized context (390x844 CSS px at 3x) in a browser that makes no outside connections.
// profileDir: a browser profile kept on disk (a context that is not off the record), as an
// installed web app needs. gpuCompositing: the browser composites the page on its GPU process
// (here the software GPU, SwiftShader), as a phone's browser does on its GPU, instead of headless
// Chromium's software compositor, which reads a WebGL canvas back on the page's main thread at
// every frame it changes (about 10 ms a frame at 3x on this machine).
export async function launchPhone({ deviceScaleFactor = 3, profileDir = null, gpuCompositing = false } = {}) {
  const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--no-first-run', '--disable-quic'];
  if (gpuCompositing) args.push('--use-angle=swiftshader', '--enable-unsafe-swiftshader');
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor, isMobile: true, hasTouch: true };
  let browser, context;
  if (profileDir) {
    context = await chromium.launchPersistentContext(profileDir, { executablePath: chromiumPath(), args, ...phone });
    browser = context;  // closing the context closes its browser
  } else {
    browser = await chromium.launch({ executablePath: chromiumPath(), args });
    context = await browser.newContext(phone);
  }
  const page = context.pages()[0] ?? await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  // The page talks to the real leaderboard server that run.sh starts (gameUrl); any console
  // error is a problem.
  page.on('console', (m) => {
    if (m.type() !== 'error' || /favicon/.test(m.text())) return;
    problems.push(`console error: ${m.text()} ${m.location()?.url ?? ''}`);
  });
  return { browser, context, page, problems };
}

// The game's page with query (without its "?"), pointed at the leaderboard server in
// $PLORVANE_LEADERBOARD_URL (run.sh starts one).
export function gameUrl(url, query = '') {
  const lb = process.env.PLORVANE_LEADERBOARD_URL;
  const parts = [query, lb ? `leaderboard=${encodeURIComponent(lb)}` : ''].filter((p) => p);
  return parts.length ? `${url}?${parts.join('&')}` : url;
}

// The program's state JSON (plorvane_state), or null before the module is up.
export async function readState(page) {
  return page.evaluate(() => {
    if (typeof Module === 'undefined' || !Module.ccall || !Module.calledRun) return null;
    return JSON.parse(Module.ccall('plorvane_state', 'string'));
  });
}

// The page's audio output as its node counts it: which node plays the ring ('worklet' or
// 'script processor'), output frames rendered, those with nothing written (underruns) and
// those not silent (loud), and the context's rate; null before a gesture made the context.
export async function audioStats(page) {
  return page.evaluate(async () => {
    const A = typeof Module !== 'undefined' && Module.plorvaneAudio;
    if (!A || !A.ctx || !A.node) return null;
    const rate = A.ctx.sampleRate, state = A.ctx.state;
    if (A.worklet) {
      A.stats = null;
      A.node.port.postMessage({ stats: 1 });
      for (let i = 0; i < 200 && !A.stats; ++i) await new Promise((r) => setTimeout(r, 10));
      if (!A.stats) return { kind: 'worklet', state, rate, frames: -1 };
      return { kind: 'worklet', state, rate, frames: A.stats.frames, underruns: A.stats.underruns, loud: A.stats.loud };
    }
    return { kind: 'script processor', state, rate, frames: A.ring.frames, underruns: A.ring.underruns, loud: A.ring.loud };
  });
}

// The records of the page's IndexedDB database for the data folder, read on a connection of
// its own (which waits for the game's writes made before it): for each key under prefix,
// { key, fields (the record's field names), date (its timestamp is a Date), time (ms), mode,
// type (of its contents, null for none), text (its contents as UTF-8) }, in key order. Null
// when the database is missing.
export async function storedRecords(page, prefix = '/data/', name = '/data') {
  return page.evaluate(([prefix, name]) => new Promise((resolve, reject) => {
    indexedDB.databases().then((dbs) => {
      if (!dbs.some((d) => d.name === name)) { resolve(null); return; }
      const req = indexedDB.open(name);
      req.onerror = () => reject(req.error);
      req.onsuccess = () => {
        const db = req.result, out = [];
        const tx = db.transaction(['FILE_DATA'], 'readonly');
        tx.objectStore('FILE_DATA').openCursor().onsuccess = (e) => {
          const c = e.target.result;
          if (!c) { db.close(); resolve(out); return; }
          if (String(c.key).startsWith(prefix)) {
            const v = c.value, data = v.contents;
            out.push({ key: c.key, fields: Object.keys(v), date: v.timestamp instanceof Date,
              time: v.timestamp instanceof Date ? v.timestamp.getTime() : null, mode: v.mode,
              type: data ? Object.prototype.toString.call(data).slice(8, -1) : null,
              text: data ? new TextDecoder().decode(data) : null });
          }
          c.continue();
        };
      };
    }, reject);
  }), [prefix, name]);
}

// Maps the game's screen points (drawing-buffer pixels) to the page's CSS pixels: the buffer
// has min(devicePixelRatio, 2) pixels per CSS pixel.
export async function bufferToCss(page) {
  await waitState(page, 'the game to size its canvas', () => true);
  const k = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return c.width / c.getBoundingClientRect().width;
  });
  return (p) => [p[0] / k, p[1] / k];
}

// Polls the state until pred(state) holds; throws with the last state seen after timeoutMs.
export async function waitState(page, what, pred, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  let last = null;
  for (;;) {
    last = await readState(page).catch(() => null);
    if (last && pred(last)) return last;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}; last state: ${JSON.stringify(last)}`);
    await page.waitForTimeout(100);
  }
}

// A finger dragged from one CSS point to another with raw touch events (the page sees a real
// finger): down, a short hold, ten moves, a short hold, up.
export async function fingerDrag(page, cdp, from, to) {
  const touch = (type, touchPoints) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
  await touch('touchStart', [{ x: from[0], y: from[1], id: 1 }]);
  await page.waitForTimeout(250);
  for (let i = 1; i <= 10; i++) {
    const t = i / 10;
    await touch('touchMove', [{ x: from[0] + (to[0] - from[0]) * t, y: from[1] + (to[1] - from[1]) * t, id: 1 }]);
    await page.waitForTimeout(40);
  }
  await page.waitForTimeout(150);
  await touch('touchEnd', []);
}

// The end of a browser run: the page's problems are listed, any fails the run (the check's
// words after an optional prefix such as 'page: '), and the browser is closed.
export async function closePage(checks, browser, problems, prefix = '') {
  for (const p of problems) console.log(`  ${p}`);
  checks.ok(problems.length === 0, `${prefix}no page errors or console errors`);
  await browser.close();
}

// Collects failed checks so one run reports all of them.
export class Checks {
  constructor() { this.failed = []; this.passed = 0; }
  ok(cond, what, detail = '') {
    if (cond) { this.passed++; console.log(`ok   ${what}`); } else { this.failed.push(what); console.log(`FAIL ${what} ${detail}`); }
    return cond;
  }
  equal(actual, expected, what) {
    return this.ok(JSON.stringify(actual) === JSON.stringify(expected), what,
      `(got ${JSON.stringify(actual)}, want ${JSON.stringify(expected)})`);
  }
  // Exit code for the run: 1 when anything failed.
  finish() {
    console.log(this.failed.length ? `${this.failed.length} check(s) failed` : `all ${this.passed} checks passed`);
    return this.failed.length ? 1 : 0;
  }
}
