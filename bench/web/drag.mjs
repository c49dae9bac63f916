// Frame pacing of the web build while a finger drags a piece, in headless Chromium as a phone
// (390 x 844 at 3x): the page's animation-frame intervals over a one-second drag, over several
// fresh loads. A benchmark, not a test: it prints figures.
// usage: [DPR=3] node bench/web/drag.mjs URL [LOADS]
import { launchPhone, waitState, readState, bufferToCss } from '../../tests/web/browser.mjs';

const [url, loadsArg = '3'] = process.argv.slice(2);
if (!url) { console.error('usage: node bench/web/drag.mjs URL [LOADS]'); process.exit(2); }
const loads = Number(loadsArg);
// DPR=1 or 2 in the environment: the same phone at a lower pixel density.
const dpr = Number(process.env.DPR ?? 3);
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const pct = (xs, p) => { const s = [...xs].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(s.length * p))]; };

const runs = [];
for (let k = 0; k < loads; ++k) {
  const { browser, context, page } = await launchPhone({ deviceScaleFactor: dpr });
  await page.goto(url + '?skip-tutorials=1&mode=8');
  await waitState(page, 'the deal', (s) => s.scene === 'GamePlay' && Array.isArray(s.tray) && s.tray.length === 3, 30000);
  await page.waitForTimeout(1500);
  const s = await readState(page);
  const piece = s.tray.find((p) => p.drop) ?? s.tray[0];
  const from = (await bufferToCss(page))(piece.screen);
  const to = [195, 300];
  const cdp = await context.newCDPSession(page);
  const touch = (type, touchPoints) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
  // Animation-frame times of the page, recorded beside the game's own callback.
  await page.evaluate(() => {
    window.__frames = [];
    const tick = (t) => { window.__frames.push(t); requestAnimationFrame(tick); };
    requestAnimationFrame(tick);
  });
  await touch('touchStart', [{ x: from[0], y: from[1], id: 1 }]);
  await page.waitForTimeout(200);
  const t0 = await page.evaluate(() => performance.now());
  const end = Date.now() + 1000;
  for (let i = 0; Date.now() < end; ++i) {
    const a = (i % 60) / 60;
    await touch('touchMove', [{ x: from[0] + (to[0] - from[0]) * a, y: from[1] + (to[1] - from[1]) * a, id: 1 }]);
    await page.waitForTimeout(8);
  }
  const t1 = await page.evaluate(() => performance.now());
  await touch('touchEnd', []);
  const times = await page.evaluate(([a, b]) => window.__frames.filter((t) => t >= a && t <= b), [t0, t1]);
  const gaps = times.slice(1).map((t, i) => t - times[i]);
  runs.push({
    fps: (gaps.length / ((t1 - t0) / 1000)),
    p95: pct(gaps, 0.95),
    max: Math.max(...gaps),
    dropped: gaps.reduce((n, g) => n + Math.max(0, Math.round(g / (1000 / 60)) - 1), 0),
  });
  await browser.close();
}
const f = (key, d = 1) => `median ${median(runs.map((r) => r[key])).toFixed(d)} (${runs.map((r) => r[key].toFixed(d)).join(', ')})`;
console.log(`drag frames per second: ${f('fps')}`);
console.log(`frame interval p95 ms:  ${f('p95')}`);
console.log(`longest interval ms:    ${f('max')}`);
console.log(`frames dropped:         ${f('dropped', 0)}`);
