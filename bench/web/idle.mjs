// What the web build costs while nobody touches it, in headless Chromium as a phone: the page's
// main-thread busy time and the game frames it steps per second in a still play scene, and
// the CPU time of all the browser's processes. A benchmark, not a test: it prints figures.
// usage: node bench/web/idle.mjs URL [SECONDS]
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchPhone, waitState, readState } from '../../tests/web/browser.mjs';

const [url, secondsArg = '10'] = process.argv.slice(2);
if (!url) { console.error('usage: node bench/web/idle.mjs URL [SECONDS]'); process.exit(2); }
const seconds = Number(secondsArg);

// CPU seconds (user + system) of the browser started with the profile folder and of all its
// descendants (other browsers on the machine are not counted).
function browserCpu(profile) {
  const tick = 100;  // USER_HZ on Linux
  const procs = new Map();
  for (const pid of readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const f = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
      procs.set(pid, { ppid: f[1], cpu: (Number(f[11]) + Number(f[12])) / tick,
                       root: readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes(profile) });
    } catch { /* gone */ }
  }
  const ours = (pid) => { for (let p = pid, n = 0; p && procs.has(p) && n < 64; p = procs.get(p).ppid, ++n) if (procs.get(p).root) return true; return false; };
  let total = 0;
  for (const [pid, p] of procs) if (ours(pid)) total += p.cpu;
  return total;
}

const profileDir = mkdtempSync(join(tmpdir(), 'plorvane-idle-'));
const { browser, context, page } = await launchPhone({ profileDir });
await page.goto(url + '?skip-tutorials=1&mode=8');
await waitState(page, 'the deal', (s) => s.scene === 'GamePlay' && Array.isArray(s.tray) && s.tray.length === 3, 30000);
await page.waitForTimeout(3000);  // the opening animations end
const cdp = await context.newCDPSession(page);
await cdp.send('Performance.enable');
const metric = async (name) => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === name).value;
const gameFrame = async () => (await readState(page)).frame;
const frames0 = await gameFrame();
const task0 = await metric('TaskDuration'), cpu0 = browserCpu(profileDir);
const t0 = Date.now();
await page.waitForTimeout(seconds * 1000);
const wall = (Date.now() - t0) / 1000;
const task1 = await metric('TaskDuration'), cpu1 = browserCpu(profileDir);
const frames1 = await gameFrame();
console.log(`page main thread busy: ${((task1 - task0) / wall * 100).toFixed(2)} % of a core`);
console.log(`game frames stepped:   ${((frames1 - frames0) / wall).toFixed(1)} per second`);
console.log(`all browser processes: ${((cpu1 - cpu0) / wall * 100).toFixed(1)} % of a core`);
await browser.close();
rmSync(profileDir, { recursive: true, force: true });
