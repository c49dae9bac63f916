// Browser test of the web platform layer (tests/web/host_probe.cpp): canvas size, touch, mouse,
// keys, back navigation, page hide/show, drawing, the texture cache, audio pacing, storage.
// usage: node host.mjs URL
import { audioStats, launchPhone, readState, waitState, Checks, closePage } from './browser.mjs';

const url = process.argv[2];
if (!url) { console.error('usage: node host.mjs URL'); process.exit(2); }
const checks = new Checks();
const { browser, context, page, problems } = await launchPhone();
// The phone has 3 device pixels per CSS pixel; the drawing buffer takes at most 2.
const dpr = 3, k = 2;

// Colours of a screenshot at drawing-buffer pixels (the screenshot is taken at the device scale).
async function pixels(bufferPoints) {
  const points = bufferPoints.map(([x, y]) => [Math.round(x * dpr / k), Math.round(y * dpr / k)]);
  const png = (await page.screenshot()).toString('base64');
  const decoder = await context.newPage();
  const out = await decoder.evaluate(async ([data, pts]) => {
    const img = new Image();
    img.src = `data:image/png;base64,${data}`;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width; c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    return pts.map(([x, y]) => Array.from(g.getImageData(x, y, 1, 1).data.slice(0, 3)));
  }, [png, points]);
  await decoder.close();
  return out;
}
const near = (a, b, tol) => a.every((v, i) => Math.abs(v - b[i]) <= tol);

try {
  await page.goto(url);
  let s = await waitState(page, '60 frames', (x) => x.frame > 60);
  checks.equal([s.w, s.h], [780, 1688], 'Width/Height are CSS size x 2 on a phone of devicePixelRatio 3 (390x844)');
  checks.equal(await page.evaluate(() => [canvas.width, canvas.height]), [780, 1688], 'the canvas buffer has that size');

  // --- drawing: nearest and smooth sampling, tint, straight-alpha blending
  const [red, green, blue, white, smoothMid, blend, tintRed, tintBlack, tintYellow] = await pixels([
    [75, 75], [225, 75], [75, 225], [225, 225], [450, 150], [150, 450], [375, 375], [375, 525], [525, 525]]);
  checks.ok(near(red, [255, 0, 0], 2) && near(green, [0, 255, 0], 2) && near(blue, [0, 0, 255], 2) && near(white, [255, 255, 255], 2),
    'a nearest-sampled 2x2 texture shows four flat quarters', JSON.stringify([red, green, blue, white]));
  checks.ok(near(smoothMid, [128, 128, 128], 12), 'a smooth texture blends its texels in the middle', JSON.stringify(smoothMid));
  checks.ok(near(blend, [128, 0, 127], 3), 'half-transparent red over blue blends to purple', JSON.stringify(blend));
  checks.ok(near(tintRed, [255, 0, 0], 2) && near(tintBlack, [0, 0, 0], 2) && near(tintYellow, [255, 255, 0], 2),
    'vertex tint multiplies the texture', JSON.stringify([tintRed, tintBlack, tintYellow]));

  // --- touch: a tap, in buffer pixels
  await page.touchscreen.tap(50, 150);
  s = await waitState(page, 'the tap to end', (x) => x.ups >= 1, 3000);
  checks.equal([s.downs, s.ups, s.last], [1, 1, [100, 300]], 'a tap at CSS (50,150) is one touch at buffer (100,300)');

  // --- touch: a drag, and a second finger that is ignored
  const cdp = await context.newCDPSession(page);
  const touch = (type, touchPoints) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
  await touch('touchStart', [{ x: 200, y: 500, id: 1 }]);
  for (let i = 1; i <= 5; i++) { await touch('touchMove', [{ x: 200 + i * 10, y: 500, id: 1 }]); await page.waitForTimeout(30); }
  s = await waitState(page, 'the drag', (x) => x.moves >= 1, 3000);
  const movesBefore = s.moves;
  await touch('touchStart', [{ x: 250, y: 500, id: 1 }, { x: 300, y: 700, id: 2 }]);
  await touch('touchMove', [{ x: 250, y: 500, id: 1 }, { x: 320, y: 720, id: 2 }]);
  await page.waitForTimeout(100);
  s = await readState(page);
  checks.equal([s.moves, s.last], [movesBefore, [500, 1000]], 'a second finger moves nothing');
  await touch('touchEnd', []);
  s = await waitState(page, 'the drag to end', (x) => x.ups >= 2, 3000);
  checks.equal([s.downs, s.ups, s.last], [2, 2, [500, 1000]], 'the drag is one touch that ends where the first finger was');
  checks.ok(movesBefore >= 1, `the drag reported moves (${movesBefore})`);

  // --- mouse (a desktop browser): press, drag, release outside the canvas' events
  await page.mouse.move(100, 200);
  await page.mouse.down();
  await page.mouse.move(120, 240, { steps: 4 });
  await page.mouse.up();
  s = await waitState(page, 'the mouse press to end', (x) => x.ups >= 3, 3000);
  checks.equal([s.downs, s.ups, s.last], [3, 3, [240, 480]], 'a mouse drag is one touch in buffer pixels');
  await page.mouse.move(10, 10);
  await page.waitForTimeout(100);
  checks.equal((await readState(page)).last, [240, 480], 'moving the mouse with no button down is no touch');

  // --- keys and the browser's back navigation
  await page.keyboard.type('ab');
  await page.keyboard.press('Backspace');
  await page.keyboard.press('Escape');
  s = await waitState(page, 'the keys', (x) => x.backs >= 1 && x.typed.length >= 2, 3000);
  checks.equal([s.typed, s.backspaces, s.backs], ['ab', 1, 1], 'typed text, a backspace and Escape as the back key');
  for (let i = 0; i < 2; i++) {
    await page.evaluate(() => history.back());
    await waitState(page, 'back navigation', (x) => x.backs >= 2 + i, 3000).catch(() => {});
  }
  s = await readState(page);
  checks.equal(s.backs, 3, 'each browser back is a back key (the history entry is put back)');
  checks.equal(new URL(page.url()).pathname, new URL(url).pathname, 'back navigation stays on the page');

  // --- page hidden and shown: the pause runs inside the event, once, though two events fire
  const hidden = await page.evaluate(() => {
    const before = JSON.parse(Module.ccall('plorvane_state', 'string'));
    Object.defineProperty(document, 'hidden', { value: true, configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
    window.dispatchEvent(new Event('pagehide'));
    return [before, JSON.parse(Module.ccall('plorvane_state', 'string'))];
  });
  checks.equal([hidden[1].paused, hidden[1].hiddenFrames, hidden[1].frame - hidden[0].frame], [1, 1, 1],
    'hiding the page delivers one pause in a frame run at once');
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { value: false, configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  s = await waitState(page, 'the resume', (x) => x.resumed >= 1, 3000);
  checks.equal([s.paused, s.resumed], [1, 1], 'showing the page again delivers one resume');

  // --- audio: the context started on the gestures and is fed at the mixer's rate
  const audio = await page.evaluate(() => { const A = Module.plorvaneAudio; return A && A.ctx ? { state: A.ctx.state, write: A.write } : null; });
  checks.ok(audio && audio.state === 'running', 'a gesture started the audio context', JSON.stringify(audio));
  if (audio) {
    const t0 = Date.now();
    await page.waitForTimeout(2000);
    const w1 = await page.evaluate(() => Module.plorvaneAudio.write);
    const rate = (w1 - audio.write) / ((Date.now() - t0) / 1000);
    checks.ok(rate > 48000 * 0.85 && rate < 48000 * 1.15, `audio is fed at about 48000 frames/s (${Math.round(rate)})`);
    // The node plays the ring off the page's thread, at the context's rate, in time.
    const a0 = await audioStats(page), ta = Date.now();
    await page.waitForTimeout(1500);
    const a1 = await audioStats(page), took = (Date.now() - ta) / 1000;
    checks.ok(a0 && a1 && a1.kind === 'worklet', 'an audio worklet plays the ring', JSON.stringify(a1));
    if (a0 && a1 && a0.frames >= 0 && a1.frames >= 0) {
      const played = (a1.frames - a0.frames) / took;
      checks.ok(played > a1.rate * 0.8 && played < a1.rate * 1.2,
        `the node takes frames at about the context's rate (${Math.round(played)} of ${a1.rate} a second)`);
      checks.ok(a1.underruns - a0.underruns <= 0.1 * (a1.frames - a0.frames),
        `what the node takes was written in time (${a1.underruns - a0.underruns} of ${a1.frames - a0.frames} frames missing)`);
      checks.equal(a1.loud, 0, 'a mixer with nothing playing is silent');
    }
  }

  // --- the texture cache lets go of textures nobody holds: the probe keeps 3 (two checkers and
  // the white one) and lets one go every 5 frames; the host sweeps once every 60 frames.
  s = await readState(page);
  checks.ok(s.texturesMade >= 40 && s.textures >= 3 && s.textures <= 3 + 60 / 5 + 1,
    `dead textures are dropped (${s.texturesMade} made, ${s.textures} cached)`);

  // --- storage: preferences in localStorage under the prefix, the data folder, the device id
  const keys = await page.evaluate(() => Object.keys(localStorage).sort());
  checks.equal(keys, ['plorvane.device_id', 'plorvane.runs'], 'localStorage keys carry the "plorvane." prefix');
  checks.ok(/^[0-9a-f]{32}$/.test(s.device), 'the device id is 32 hex digits', s.device);
  checks.equal([s.dataRuns, s.prefRuns], [1, '1'], 'first run: counters start at one');
  await page.waitForTimeout(500);  // the data folder's write-back is asynchronous
  await page.reload();
  const again = await waitState(page, 'the reloaded page', (x) => x.frame > 10);
  checks.equal([again.dataRuns, again.prefRuns, again.device], [2, '2', s.device],
    'after a reload the data folder, the preferences and the device id are kept');

  // --- a browser without audio worklets plays the same ring through a script processor
  const old = await context.newPage();
  await old.addInitScript(() => { delete window.AudioWorkletNode; });
  await old.goto(url);
  await waitState(old, 'the page without worklets', (x) => x.frame > 10);
  await old.touchscreen.tap(50, 150);
  await old.waitForTimeout(1000);
  const b0 = await audioStats(old), tb = Date.now();
  await old.waitForTimeout(1500);
  const b1 = await audioStats(old), tookB = (Date.now() - tb) / 1000;
  if (checks.ok(b0 && b1 && b1.kind === 'script processor', 'without worklets a script processor plays the ring', JSON.stringify(b1))) {
    const played = (b1.frames - b0.frames) / tookB;
    checks.ok(played > b1.rate * 0.8 && played < b1.rate * 1.2,
      `it takes frames at about the context's rate (${Math.round(played)} of ${b1.rate} a second)`);
    checks.ok(b1.underruns - b0.underruns <= 0.1 * (b1.frames - b0.frames),
      `what it takes was written in time (${b1.underruns - b0.underruns} of ${b1.frames - b0.frames} frames missing)`);
  }
  await old.close();
} catch (e) {
  checks.ok(false, 'host run finished', e.stack || String(e));
} finally {
  await closePage(checks, browser, problems);
}
process.exit(checks.finish());
