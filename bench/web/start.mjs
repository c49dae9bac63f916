// Whole-page start-up of the web build in headless Chromium as a phone (390 x 844 at 3x):
// the time from navigation to the game's first frame and to the menu, over fresh loads, the
// longest gap between the page's animation frames from the first game frame to the menu (how
// smoothly the loading screen moves while the start-up work goes on behind it), the longest of
// the page's own animation-frame callbacks and of its tasks between them over that span (how long
// the page held its main thread at a stretch), and the bytes the page downloads. --gpu: the
// browser composites on its GPU process, as a phone's does (see launchPhone). A benchmark, not a
// test: it prints figures.
// usage: node bench/web/start.mjs URL [LOADS] [--gpu]
import { launchPhone } from '../../tests/web/browser.mjs';

const argv = process.argv.slice(2);
const gpuCompositing = argv.includes('--gpu');
const [url, loadsArg = '5'] = argv.filter((a) => a !== '--gpu');
if (!url) { console.error('usage: node bench/web/start.mjs URL [LOADS] [--gpu]'); process.exit(2); }
const loads = Number(loadsArg);

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const firstFrame = [], menu = [], longestGap = [], longestGame = [], longestTask = [];
let bytes = 0;
for (let k = 0; k < loads; ++k) {
  const { browser, context, page } = await launchPhone({ gpuCompositing });
  // Every response the browser took from the network, the service worker's own fetches
  // included (it stores the site for offline play), each counted by the body bytes that came
  // over the wire. A response the service worker answered for the page is counted once, as its
  // own fetch; one from the browser's cache costs nothing (its size comes out as minus its
  // headers). The browser gives the service worker's own script no body size: its length is
  // taken from its headers. (Reading each response's body, as this did before, missed the wasm,
  // which the page compiles as it streams, and everything the service worker fetched.)
  const sizes = [];
  context.on('requestfinished', (r) => {
    const res = r.existingResponse?.() ?? null;
    if (res && res.fromServiceWorker()) return;
    sizes.push((async () => {
      const body = (await r.sizes()).responseBodySize;
      if (body !== 0 || !res || res.status() !== 200) return Math.max(body, 0);
      return Number(await res.headerValue('content-length')) || 0;
    })().catch(() => 0));
  });
  // Before the page's own script: every animation frame's time, from a callback of our own
  // that asks for the next one each time, and the page's own animation-frame callbacks (the
  // game's frames: the page asks for no others) with the time each began and how long it ran;
  // and the same of every message-port handler the page sets (its tasks between the frames).
  await page.addInitScript(() => {
    window.__tasks = [];
    const handler = Object.getOwnPropertyDescriptor(MessagePort.prototype, 'onmessage');
    Object.defineProperty(MessagePort.prototype, 'onmessage', {
      configurable: true,
      get() { return handler.get.call(this); },
      set(f) {
        handler.set.call(this, typeof f !== 'function' ? f : function (e) {
          const a = performance.now();
          try { return f.call(this, e); } finally { window.__tasks.push([a, performance.now() - a]); }
        });
      },
    });
    const raf = window.requestAnimationFrame.bind(window);
    window.__ticks = [];
    window.__game = [];
    const tick = (t) => { window.__ticks.push(t); raf(tick); };
    raf(tick);
    window.requestAnimationFrame = (cb) => raf((t) => {
      const a = performance.now();
      try { cb(t); } finally { window.__game.push([t, performance.now() - a, performance.now()]); }
    });
  });
  const t0 = Date.now();
  await page.goto(url + '?skip-tutorials=1');
  let tFirst = 0, tMenu = 0, menuAt = 0;
  while (!tMenu && Date.now() - t0 < 30000) {
    const s = await page.evaluate(() => {
      if (typeof Module === 'undefined' || !Module.ccall || !Module.calledRun) return null;
      return { state: JSON.parse(Module.ccall('plorvane_state', 'string')), now: performance.now() };
    }).catch(() => null);
    if (s && s.state.frame >= 1 && !tFirst) tFirst = Date.now() - t0;
    if (s && s.state.scene === 'Menu') { tMenu = Date.now() - t0; menuAt = s.now; }
    await page.waitForTimeout(20);
  }
  firstFrame.push(tFirst);
  menu.push(tMenu);
  // The gaps between animation frames after the game's first frame (from the first animation
  // frame that began once it had ended) until the menu was seen, and the longest game frame
  // after the first.
  const { ticks, game, tasks } = await page.evaluate(() => ({ ticks: window.__ticks, game: window.__game, tasks: window.__tasks }));
  const start = game.length ? game[0][2] : Infinity;
  const seen = ticks.filter((t) => t >= start && t <= menuAt);
  const gaps = seen.slice(1).map((t, i) => t - seen[i]);
  longestGap.push(gaps.length ? Math.max(...gaps) : NaN);
  const work = game.slice(1).filter(([t]) => t <= menuAt).map(([, d]) => d);
  longestGame.push(work.length ? Math.max(...work) : NaN);
  const between = tasks.filter(([t]) => t >= start && t <= menuAt).map(([, d]) => d);
  longestTask.push(between.length ? Math.max(...between) : 0);
  // The service worker stores the site while the game starts; give its fetches time to end.
  await page.waitForTimeout(500);
  bytes = (await Promise.all(sizes)).reduce((a, b) => a + b, 0);
  await browser.close();
}
console.log(`first frame: median ${median(firstFrame)} ms (${firstFrame.join(', ')})`);
console.log(`menu:        median ${median(menu)} ms (${menu.join(', ')})`);
const ms = (xs) => xs.map((x) => x.toFixed(1)).join(', ');
console.log(`loading gap: median ${median(longestGap).toFixed(1)} ms (${ms(longestGap)}): longest between animation frames after the first game frame, to the menu`);
console.log(`loading frame: median ${median(longestGame).toFixed(1)} ms (${ms(longestGame)}): longest game frame after the first, to the menu`);
console.log(`loading task: median ${median(longestTask).toFixed(1)} ms (${ms(longestTask)}): longest task of the page's between the frames, same span`);
console.log(`downloaded:  ${bytes} bytes (as served, uncompressed)`);
