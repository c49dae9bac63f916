// Browser test of the page as an installable web app: its manifest and icons are served and
// valid, the offline copy is registered, and the browser's own installability check reports
// nothing in the way.
// usage: node install.mjs URL
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchPhone, waitState, Checks, gameUrl, closePage } from './browser.mjs';

const url = process.argv[2];
if (!url) { console.error('usage: node install.mjs URL'); process.exit(2); }
const checks = new Checks();
const profileDir = mkdtempSync(join(tmpdir(), 'plorvane-install-'));
const { browser, context, page, problems } = await launchPhone({ profileDir });

try {
  await page.goto(gameUrl(url, 'skip-tutorials=1'));
  await waitState(page, 'the first frames', (s) => s.frame > 5, 30000);
  const manifest = await (await page.request.get(new URL('manifest.webmanifest', url).href)).json();
  checks.equal([manifest.name, manifest.start_url, manifest.display], ['Plorvane', './', 'fullscreen'],
    'the manifest names the game, its start page and a full-screen display');
  for (const icon of manifest.icons) {
    const size = await page.evaluate(async (src) => {
      const img = new Image();
      img.src = src;
      await img.decode();
      return `${img.naturalWidth}x${img.naturalHeight}`;
    }, new URL(icon.src, url).href);
    checks.equal(size, icon.sizes, `${icon.src} is a picture of the size the manifest says`);
  }
  const scope = await page.evaluate(async () => (await navigator.serviceWorker.ready).scope);
  checks.equal(scope, url, 'the offline copy is registered for the page');
  const cdp = await context.newCDPSession(page);
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  checks.equal(installabilityErrors, [], 'the browser finds nothing in the way of installing the page');
} catch (e) {
  checks.ok(false, 'install run finished', e.stack || String(e));
} finally {
  await closePage(checks, browser, problems);
  rmSync(profileDir, { recursive: true, force: true });
}
process.exit(checks.finish());
