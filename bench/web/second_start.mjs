// A first and a second start of the web build in one browser profile kept on disk (headless
// Chromium as a phone, 390 x 844 at 3x): for each load, the time from navigation to the game's
// first frame and to the menu; the main thread's time until the menu in the page's start-up
// work (the tasks it posts on a message channel), in the game's animation frames, and busy in
// all (the browser's own count of its tasks' time, the loading screen's drawing included);
// and the module's memory at the menu. Several sites are measured in
// turn, round after round, each round in fresh profiles, so that the machine's noise falls on
// all of them alike. A benchmark, not a test: it prints figures.
// usage: node bench/web/second_start.mjs ROUNDS URL [URL...]
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchPhone } from '../../tests/web/browser.mjs';

const [roundsArg, ...urls] = process.argv.slice(2);
if (!roundsArg || !urls.length) { console.error('usage: node bench/web/second_start.mjs ROUNDS URL [URL...]'); process.exit(2); }
const rounds = Number(roundsArg);

// The main thread's busy time in ms since the page's document began (the DevTools protocol's
// Performance metrics, which start again at each navigation).
async function busyMs(cdp) {
  const { metrics } = await cdp.send('Performance.getMetrics');
  return 1000 * (metrics.find((m) => m.name === 'TaskDuration')?.value ?? NaN);
}

// One load in a page of its own: navigation to the first frame and to the menu, as start.mjs
// polls for them.
async function load(context, url) {
  const page = await context.newPage();
  // The module's memory, from the instance the page's script makes (whatever its names); the
  // time in message-channel tasks and in animation-frame callbacks.
  await page.addInitScript(() => {
    window.__work = 0;
    window.__frames = 0;
    const timed = (f, into) => function (...args) {
      const t = performance.now();
      try { return f.apply(this, args); } finally { window[into] += performance.now() - t; }
    };
    const set = Object.getOwnPropertyDescriptor(MessagePort.prototype, 'onmessage').set;
    Object.defineProperty(MessagePort.prototype, 'onmessage', {
      set(f) { set.call(this, f ? timed(f, '__work') : f); }, configurable: true });
    const raf = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (cb) => raf(timed(cb, '__frames'));
    const keep = (out) => {
      const exports = (out.instance || out).exports || {};
      window.__memory = Object.values(exports).find((v) => v instanceof WebAssembly.Memory);
      return out;
    };
    for (const name of ['instantiate', 'instantiateStreaming']) {
      const f = WebAssembly[name];
      if (f) WebAssembly[name] = (...args) => f.apply(WebAssembly, args).then(keep);
    }
  });
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const t0 = Date.now();
  await page.goto(url + '?skip-tutorials=1');
  let first = 0, menu = 0;
  let work = NaN, frames = NaN;
  while (!menu && Date.now() - t0 < 30000) {
    const s = await page.evaluate(() => {
      if (typeof Module === 'undefined' || !Module.ccall || !Module.calledRun) return null;
      return { state: JSON.parse(Module.ccall('plorvane_state', 'string')), work: window.__work, frames: window.__frames };
    }).catch(() => null);
    if (s && s.state.frame >= 1 && !first) first = Date.now() - t0;
    if (s && s.state.scene === 'Menu') {
      menu = Date.now() - t0;
      ({ work, frames } = s);
    }
    await page.waitForTimeout(20);
  }
  const busy = await busyMs(cdp);
  const heap = await page.evaluate(() => window.__memory?.buffer.byteLength ?? NaN);
  // The start-up work's writes (and the service worker's copy of the site) finish before the
  // next load.
  await page.waitForTimeout(1500);
  await page.close();
  return { first, menu, work, frames, busy, heap };
}

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const results = urls.map(() => ({ first: [], second: [] }));
for (let r = 0; r < rounds; ++r) {
  for (const [k, url] of urls.entries()) {
    const profile = mkdtempSync(join(tmpdir(), 'plorvane-second-start-'));
    const { browser, context } = await launchPhone({ profileDir: profile });
    try {
      results[k].first.push(await load(context, url));
      results[k].second.push(await load(context, url));
    } finally {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    }
  }
}
const mib = (b) => (b / 1048576).toFixed(1);
for (const [k, url] of urls.entries()) {
  console.log(url);
  for (const which of ['first', 'second']) {
    const xs = results[k][which];
    const col = (f, fmt = (v) => v.toFixed(0)) => `median ${fmt(median(xs.map(f)))} (${xs.map((x) => fmt(f(x))).join(', ')})`;
    console.log(`  ${which} start: first frame ${col((x) => x.first)} ms; menu ${col((x) => x.menu)} ms`);
    console.log(`    main thread to the menu: start-up work ${col((x) => x.work)} ms; game frames ${col((x) => x.frames)} ms; ` +
      `busy in all ${col((x) => x.busy)} ms; memory at the menu ${col((x) => x.heap, mib)} MiB`);
  }
}
