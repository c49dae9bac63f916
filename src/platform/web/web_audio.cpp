// WebAudio output: the page-side ring buffer, its script processor, and the frame-loop feed.
#include "platform/web/web_audio.h"

#include <emscripten.h>

#include <algorithm>

// The page-side state lives on Module.plorvaneAudio: the context, the node, and a ring of
// interleaved stereo frames at the mixer's rate that the node resamples to the context's rate.
EM_JS(void, plorvane_audio_unlock, (int rate, int capacity), {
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
    if (!ctx || !ctx.createScriptProcessor) { Module.plorvaneAudio = { missing: true }; return; }
    A = Module.plorvaneAudio = {
      ctx: ctx, ring: new Float32Array(capacity * 2), capacity: capacity,
      read: 0, write: 0, frac: 0, step: rate / ctx.sampleRate, underruns: 0
    };
    var node = ctx.createScriptProcessor(1024, 0, 2);
    node.onaudioprocess = function(ev) {
      var L = ev.outputBuffer.getChannelData(0), R = ev.outputBuffer.getChannelData(1);
      var ring = A.ring, cap = A.capacity, n = L.length, i = 0;
      for (; i < n; i++) {
        // Two frames are needed to interpolate between them.
        if (A.write - A.read < 2) { A.underruns++; break; }
        var j = (A.read % cap) * 2, k = ((A.read + 1) % cap) * 2, f = A.frac;
        L[i] = ring[j] + (ring[k] - ring[j]) * f;
        R[i] = ring[j + 1] + (ring[k + 1] - ring[j + 1]) * f;
        A.frac += A.step;
        var whole = Math.floor(A.frac);
        A.read += whole;
        A.frac -= whole;
      }
      for (; i < n; i++) { L[i] = 0; R[i] = 0; }
    };
    node.connect(ctx.destination);
    A.node = node;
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
  A.read = A.write;
  A.frac = 0;
  if (hidden) A.ctx.suspend().catch(function() {});
  else A.ctx.resume().catch(function() {});
});

// Frames queued and not yet played, or -1 when nothing is playing them.
EM_JS(int, plorvane_audio_queued, (), {
  var A = Module.plorvaneAudio;
  if (!A || !A.ctx || A.ctx.state !== 'running' || A.hidden) return -1;
  return A.write - A.read;
});

EM_JS(void, plorvane_audio_push, (const float* samples, int frames), {
  var A = Module.plorvaneAudio;
  if (!A || !A.ring) return;
  var src = HEAPF32.subarray(samples >> 2, (samples >> 2) + frames * 2);
  var cap = A.capacity;
  for (var i = 0; i < frames; i++) {
    var j = ((A.write + i) % cap) * 2;
    A.ring[j] = src[i * 2];
    A.ring[j + 1] = src[i * 2 + 1];
  }
  A.write += frames;
  // Never let the writer lap the reader: the oldest frames give way.
  if (A.write - A.read > cap - 2) { A.read = A.write - (cap - 2); A.frac = 0; }
});

namespace plat::web {

namespace {
// Ring size in frames: room for a few long frames of jank on top of the target.
constexpr int kRingFrames = 16384;
// Longest stretch the silent path mixes in one go (1 s), so a long stall cannot allocate much.
constexpr int kMaxSilentFrames = eng::Mixer::kRate;
}  // namespace

void WebAudio::Unlock() { plorvane_audio_unlock(eng::Mixer::kRate, kRingFrames); }

void WebAudio::Suspend() { plorvane_audio_set_hidden(1); }

void WebAudio::Resume() {
  plorvane_audio_set_hidden(0);
  lastMs_ = -1;
}

bool WebAudio::Running() const { return plorvane_audio_queued() >= 0; }

void WebAudio::Feed(eng::Mixer& mixer) {
  const int queued = plorvane_audio_queued();
  int frames = 0;
  if (queued >= 0) {
    frames = std::max(0, kTargetFrames - queued);
    lastMs_ = -1;
  } else {
    // Nothing is listening: advance the sources by the wall time that passed.
    const double now = emscripten_get_now();
    if (lastMs_ < 0) {
      lastMs_ = now;
      return;
    }
    frames = static_cast<int>((now - lastMs_) * eng::Mixer::kRate / 1000.0);
    if (frames <= 0) return;
    // Whole frames only, carrying the remainder; after a long stall start afresh.
    if (frames > kMaxSilentFrames) {
      frames = kMaxSilentFrames;
      lastMs_ = now;
    } else {
      lastMs_ += frames * 1000.0 / eng::Mixer::kRate;
    }
  }
  if (frames <= 0) return;
  scratch_.resize(static_cast<size_t>(frames) * 2);
  mixer.Mix(scratch_.data(), frames);
  if (queued >= 0) plorvane_audio_push(scratch_.data(), frames);
}

}  // namespace plat::web
