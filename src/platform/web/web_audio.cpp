// WebAudio output: the page-side ring, the audio worklet (or script processor) that plays it,
// and the frame-loop feed that writes the next fraction of a second over what is unplayed.
#include "platform/web/web_audio.h"

#include <emscripten.h>

#include <algorithm>

// The page-side state lives on Module.plorvaneAudio: the context, the node, and a ring of
// interleaved stereo frames at the mixer's rate, each addressed by the mixer frame number at
// which it plays, which the node resamples to the context's rate. Frame numbers follow the
// context's clock (frame = currentTime x mixer rate), so the page knows where the node is
// without a message from it. With an audio worklet the ring lives on the audio thread and
// every write is a message; with the script processor fallback it lives on the page.
EM_JS(void, plorvane_audio_unlock, (int rate, int capacity, int guard), {
  var A = Module.plorvaneAudio;
  if (!A) {
    var AC = (typeof AudioContext != 'undefined') ? AudioContext
           : (typeof webkitAudioContext != 'undefined') ? webkitAudioContext : null;
    if (!AC) { Module.plorvaneAudio = { missing: true }; return; }
    var ctx = null;
    // Ask for the mixer's rate; browsers that refuse get theirs and the node resamples.
    try { ctx = new AC({ sampleRate: rate }); } catch (e) {
      try { ctx = new AC(); } catch (e2) { ctx = null; }
    }
    if (!ctx) { Module.plorvaneAudio = { missing: true }; return; }
    // The ring, written as one function so that the worklet's module is made from its text.
    function makeRing(capacity, step) {
      // frames: output frames rendered; underruns: those with nothing written; loud: those
      // not silent (what tests look at to know that sound comes out).
      var r = { cap: capacity, data: new Float32Array(capacity * 2), end: 0, pos: 0, step: step,
                frames: 0, underruns: 0, loud: 0 };
      // Frames for the numbers at, at+1, ...: they replace what was there and end the ring.
      // Frames already played, and any past the ring's room, are left out.
      r.write = function(at, s) {
        var lo = Math.floor(r.pos), limit = lo + r.cap - 2, n = s.length >> 1, p, j;
        for (p = Math.max(r.end, lo); p < Math.min(at, limit); p++) { j = (p % r.cap) * 2; r.data[j] = 0; r.data[j + 1] = 0; }
        var from = Math.max(at, lo), to = Math.min(at + n, limit);
        for (p = from; p < to; p++) {
          j = (p % r.cap) * 2;
          r.data[j] = s[(p - at) * 2];
          r.data[j + 1] = s[(p - at) * 2 + 1];
        }
        r.end = Math.max(to, lo);
      };
      // Fills L and R from frame number pos on, interpolating; silence where nothing was written.
      r.render = function(L, R, pos) {
        var d = r.data, cap = r.cap, n = L.length, x, i, j, k, f;
        for (i = 0; i < n; i++) {
          x = pos + i * r.step;
          j = Math.floor(x);
          if (j + 1 >= r.end || j < Math.floor(r.pos)) { L[i] = 0; R[i] = 0; r.underruns++; continue; }
          f = x - j;
          k = ((j + 1) % cap) * 2;
          j = (j % cap) * 2;
          L[i] = d[j] + (d[k] - d[j]) * f;
          R[i] = d[j + 1] + (d[k + 1] - d[j + 1]) * f;
          if (L[i] > 1e-4 || L[i] < -1e-4 || R[i] > 1e-4 || R[i] < -1e-4) r.loud++;
        }
        r.pos = pos + n * r.step;
        r.frames += n;
      };
      return r;
    }
    A = Module.plorvaneAudio = { ctx: ctx, rate: rate, step: rate / ctx.sampleRate, capacity: capacity,
                                 guard: guard, write: 0, node: null, worklet: false };
    var useScriptProcessor = function() {
      if (A.node || !ctx.createScriptProcessor) return;
      var ring = A.ring = makeRing(capacity, A.step);
      var node = ctx.createScriptProcessor(1024, 0, 2);
      node.onaudioprocess = function(ev) {
        ring.render(ev.outputBuffer.getChannelData(0), ev.outputBuffer.getChannelData(1), ring.pos);
      };
      node.connect(ctx.destination);
      A.node = node;
    };
    if (ctx.audioWorklet && typeof AudioWorkletNode != 'undefined' && typeof Blob != 'undefined' && typeof URL != 'undefined') {
      var text = 'var makeRing = ' + makeRing.toString() + ';\n' +
        'class PlorvaneRing extends AudioWorkletProcessor {\n' +
        '  constructor(o) {\n' +
        '    super();\n' +
        '    var ring = this.ring = makeRing(o.processorOptions.capacity, o.processorOptions.step);\n' +
        '    var port = this.port;\n' +
        '    port.onmessage = function(e) {\n' +
        '      var m = e.data;\n' +
        '      if (m.stats) port.postMessage({ frames: ring.frames, underruns: ring.underruns, loud: ring.loud, pos: ring.pos, end: ring.end });\n' +
        '      else if (m.clear) ring.end = Math.floor(ring.pos);\n' +
        '      else ring.write(m.at, m.samples);\n' +
        '    };\n' +
        '  }\n' +
        '  process(inputs, outputs) {\n' +
        '    var out = outputs[0];\n' +
        '    if (out && out[0]) this.ring.render(out[0], out[1] || new Float32Array(out[0].length), currentFrame * this.ring.step);\n' +
        '    return true;\n' +
        '  }\n' +
        '}\n' +
        'registerProcessor("plorvane-ring", PlorvaneRing);\n';
      var url = URL.createObjectURL(new Blob([text], { type: 'application/javascript' }));
      ctx.audioWorklet.addModule(url).then(function() {
        if (A.node) return;
        var node = new AudioWorkletNode(ctx, 'plorvane-ring', {
          numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2],
          processorOptions: { capacity: capacity, step: A.step } });
        node.connect(ctx.destination);
        A.node = node;
        A.worklet = true;
        // Answers to a {stats} message (the ring's counters and position): for tests.
        node.port.onmessage = function(e) { A.stats = e.data; };
      }).catch(useScriptProcessor).finally(function() { URL.revokeObjectURL(url); });
    } else {
      useScriptProcessor();
    }
    if (!ctx.audioWorklet && !ctx.createScriptProcessor) { A.missing = true; return; }
    // Older mobile browsers only start output after something plays inside the gesture.
    try {
      var src = ctx.createBufferSource();
      src.buffer = ctx.createBuffer(1, 1, ctx.sampleRate);
      src.connect(ctx.destination);
      src.start(0);
    } catch (e) {}
  }
  if (A.ctx && A.ctx.state === 'suspended' && !A.hidden) A.ctx.resume().catch(function() {});
});

EM_JS(void, plorvane_audio_set_hidden, (int hidden), {
  var A = Module.plorvaneAudio;
  if (!A || !A.ctx) return;
  A.hidden = !!hidden;
  // What was written ahead belongs to the moment the page went away.
  if (A.worklet) A.node.port.postMessage({ clear: 1 });
  else if (A.ring) A.ring.end = Math.floor(A.ring.pos);
  if (hidden) A.ctx.suspend().catch(function() {});
  else A.ctx.resume().catch(function() {});
});

// The first mixer frame number that a write now still reaches in time, or -1 when nothing is
// playing (no node yet, the context not running, or the page hidden).
EM_JS(double, plorvane_audio_position, (), {
  var A = Module.plorvaneAudio;
  if (!A || !A.ctx || !A.node || A.ctx.state !== 'running' || A.hidden) return -1;
  // The worklet renders a little ahead of the clock the page sees, and a message takes a
  // moment to arrive; the fallback runs on this thread and is known exactly.
  if (A.worklet) return Math.floor(A.ctx.currentTime * A.rate) + A.guard;
  return Math.ceil(A.ring.pos) + 1;
});

EM_JS(void, plorvane_audio_write, (double at, const float* samples, int frames), {
  var A = Module.plorvaneAudio;
  if (!A || !A.node) return;
  var src = HEAPF32.subarray(samples >> 2, (samples >> 2) + frames * 2);
  if (A.worklet) {
    var copy = new Float32Array(src);
    A.node.port.postMessage({ at: at, samples: copy }, [copy.buffer]);
  } else {
    A.ring.write(at, src);
  }
  A.write = at + frames;
});

namespace plat::web {

namespace {
// Ring size in frames: the look-ahead, the worklet's lead and room to spare.
constexpr int kRingFrames = 24576;
// Frames between the clock the page sees and the first frame a write surely reaches in time.
constexpr int kGuardFrames = 1024;
// Longest stretch the silent path moves on in one go (1 s), after a long stall.
constexpr int kMaxSilentFrames = eng::Mixer::kRate;
}  // namespace

void WebAudio::Unlock() { plorvane_audio_unlock(eng::Mixer::kRate, kRingFrames, kGuardFrames); }

void WebAudio::Suspend() { plorvane_audio_set_hidden(1); }

void WebAudio::Resume() {
  plorvane_audio_set_hidden(0);
  lastMs_ = -1;
}

bool WebAudio::Running() const { return plorvane_audio_position() >= 0; }

void WebAudio::Feed(eng::Mixer& mixer) {
  const double position = plorvane_audio_position();
  if (position >= 0) {
    lastMs_ = -1;
    feed_.Feed(mixer, static_cast<int64_t>(position));
    if (feed_.Frames() > 0) plorvane_audio_write(static_cast<double>(feed_.At()), feed_.Samples().data(), feed_.Frames());
    return;
  }
  // Nothing is listening: the sources move on by the wall time that passed, and the feed
  // starts from wherever the device is when it plays again.
  feed_.Restart();
  const double now = emscripten_get_now();
  if (lastMs_ < 0) {
    lastMs_ = now;
    return;
  }
  int frames = static_cast<int>((now - lastMs_) * eng::Mixer::kRate / 1000.0);
  if (frames <= 0) return;
  // Whole frames only, carrying the remainder; after a long stall start afresh.
  if (frames > kMaxSilentFrames) {
    frames = kMaxSilentFrames;
    lastMs_ = now;
  } else {
    lastMs_ += frames * 1000.0 / eng::Mixer::kRate;
  }
  mixer.Advance(frames);
}

}  // namespace plat::web
