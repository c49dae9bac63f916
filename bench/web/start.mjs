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
  const { browser, context, page } = await launchPhone();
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
  // The service worker stores the site while the game starts; give its fetches time to end.
  await page.waitForTimeout(500);
  bytes = (await Promise.all(sizes)).reduce((a, b) => a + b, 0);
  await browser.close();
}
console.log(`first frame: median ${median(firstFrame)} ms (${firstFrame.join(', ')})`);
console.log(`menu:        median ${median(menu)} ms (${menu.join(', ')})`);
console.log(`downloaded:  ${bytes} bytes (as served, uncompressed)`);
