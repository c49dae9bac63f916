// What the web build costs while nobody touches it, in headless Chromium as a phone: the page's
// main-thread busy time and the game frames it steps per second in a still play scene, and
// the CPU time of all the browser's processes. A benchmark, not a test: it prints figures.
// With --sound a tap beside the board (where it does nothing) first lets the page start its
// audio, so the figures include the play scene's music coming out of the audio worklet.
// usage: node bench/web/idle.mjs URL [SECONDS] [--sound]
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { audioStats, launchPhone, waitState, readState } from '../../tests/web/browser.mjs';

const args = process.argv.slice(2);
const sound = args.includes('--sound');
const [url, secondsArg = '10'] = args.filter((a) => a !== '--sound');
if (!url) { console.error('usage: node bench/web/idle.mjs URL [SECONDS] [--sound]'); process.exit(2); }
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
if (sound) await page.touchscreen.tap(20, 420);  // left of the board: a gesture that does nothing
await page.waitForTimeout(3000);  // the opening animations end
const cdp = await context.newCDPSession(page);
await cdp.send('Performance.enable');
const metric = async (name) => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === name).value;
const gameFrame = async () => (await readState(page)).frame;
const frames0 = await gameFrame();
const audio0 = sound ? await audioStats(page) : null;
const task0 = await metric('TaskDuration'), cpu0 = browserCpu(profileDir);
const t0 = Date.now();
await page.waitForTimeout(seconds * 1000);
const wall = (Date.now() - t0) / 1000;
const task1 = await metric('TaskDuration'), cpu1 = browserCpu(profileDir);
const frames1 = await gameFrame();
const audio1 = sound ? await audioStats(page) : null;
console.log(`page main thread busy: ${((task1 - task0) / wall * 100).toFixed(2)} % of a core`);
console.log(`game frames stepped:   ${((frames1 - frames0) / wall).toFixed(1)} per second`);
console.log(`all browser processes: ${((cpu1 - cpu0) / wall * 100).toFixed(1)} % of a core`);
if (sound) {
  const ok = audio0 && audio1 && audio1.frames >= 0;
  console.log(`sound output:          ${ok ? `${audio1.kind}, ${((audio1.frames - audio0.frames) / wall).toFixed(0)} frames per second, ` +
    `${(100 * (audio1.loud - audio0.loud) / Math.max(1, audio1.frames - audio0.frames)).toFixed(0)} % not silent, ` +
    `${audio1.underruns - audio0.underruns} missing` : 'none'}`);
}
await browser.close();
rmSync(profileDir, { recursive: true, force: true });
