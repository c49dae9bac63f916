// Whole-page start-up of the web build in headless Chromium as a phone (390 x 844 at 3x):
// the time from navigation to the game's first frame and to the menu, over fresh loads, and
// the bytes the page downloads. A benchmark, not a test: it prints figures.
// usage: node bench/web/start.mjs URL [LOADS]
import { launchPhone, readState } from '../../tests/web/browser.mjs';

const [url, loadsArg = '5'] = process.argv.slice(2);
if (!url) { console.error('usage: node bench/web/start.mjs URL [LOADS]'); process.exit(2); }
const loads = Number(loadsArg);

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const firstFrame = [], menu = [];
let bytes = 0;
for (let k = 0; k < loads; ++k) {
  const { browser, page } = await launchPhone();
  let got = 0;
  page.on('response', async (r) => { try { got += (await r.body()).length; } catch { /* redirects */ } });
  const t0 = Date.now();
  await page.goto(url + '?skip-tutorials=1');
  let tFirst = 0, tMenu = 0;
  while (!tMenu && Date.now() - t0 < 30000) {
    const s = await readState(page).catch(() => null);
    if (s && s.frame >= 1 && !tFirst) tFirst = Date.now() - t0;
    if (s && s.scene === 'Menu') tMenu = Date.now() - t0;
    await page.waitForTimeout(20);
  }
  firstFrame.push(tFirst);
  menu.push(tMenu);
  bytes = got;
  await browser.close();
}
console.log(`first frame: median ${median(firstFrame)} ms (${firstFrame.join(', ')})`);
console.log(`menu:        median ${median(menu)} ms (${menu.join(', ')})`);
console.log(`downloaded:  ${bytes} bytes (as served, uncompressed)`);
