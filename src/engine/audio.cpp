// Audio players and the mixer that sums them into the PCM a back end plays.
#include "engine/audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/engine.h"

namespace eng {

float AudioClip::Length() const { return static_cast<float>(Frames()) / static_cast<float>(Mixer::kRate); }

std::vector<float> AudioClip::Floats() const {
  std::vector<float> out(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) out[i] = Sample(i);
  return out;
}

void AudioClip::SetFloats(const float* v, size_t n) {
  samples.resize(n);
  for (size_t i = 0; i < n; ++i) samples[i] = ToSample(v[i]);
}

namespace {

// Where a source stands after some frames: its cursor, and whether a one-shot reached its end.
struct Walked {
  size_t cursor;
  bool ended;
};

// Adds frames of the clip from cursor into out with gain, as Mix plays a source: a loop wraps
// when it needs a frame past the end, a one-shot ends there. The clip has frames.
Walked Walk(const AudioClip& clip, bool loop, size_t cursor, float gain, float* out, int frames) {
  const size_t n = clip.Frames();
  const int16_t* pcm = clip.samples.data();
  // A power of two: the product is the one the stored value times gain would give.
  const float g = gain * AudioClip::kStep;
  for (int f = 0; f < frames; ++f) {
    if (cursor >= n) {
      if (!loop) return {0, true};
      cursor = 0;
    }
    out[2 * f] += static_cast<float>(pcm[2 * cursor]) * g;
    out[2 * f + 1] += static_cast<float>(pcm[2 * cursor + 1]) * g;
    ++cursor;
  }
  // A one-shot that reached its end exactly is finished now, not one call later.
  return {cursor, !loop && cursor >= n};
}

// The same walk without output, in constant time: Walk's cursor after frames (> 0) frames of a
// clip of n (> 0) frames.
Walked Skip(size_t n, bool loop, size_t cursor, size_t frames) {
  const size_t left = cursor < n ? n - cursor : 0;
  if (frames <= left) return {cursor + frames, !loop && cursor + frames >= n};
  if (!loop) return {0, true};
  // Past the end the cursor wraps to 0 before each frame it takes, so it runs 1..n.
  return {(frames - left - 1) % n + 1, false};
}

void Clamp(float* out, int frames) {
  for (int k = 0; k < frames * 2; ++k) out[k] = std::clamp(out[k], -1.f, 1.f);
}

}  // namespace

void AudioSource::Play() {
  if (!clip) {
    // Nothing to hear and no name to report.
    Stop();
    return;
  }
  cursor_ = 0;
  playing_ = true;
  paused_ = false;
  fresh_ = true;
  ++plays_;
  Mixer& m = E().mixer;
  m.Add(this);
  if (m.onPlay) m.onPlay(clip->name, volume);
}

void AudioSource::Pause() {
  if (playing_) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

void AudioSource::Stop() {
  playing_ = false;
  paused_ = false;
  cursor_ = 0;
  E().mixer.Remove(this);
}

AudioSource::~AudioSource() { E().mixer.Remove(this); }

// Removal leaves an empty slot so that a Mix walking the list by index never skips or
// revisits a source; slots are reused by Add and swept at the start of Mix.
void Mixer::Add(AudioSource* s) {
  if (!s || std::find(sources_.begin(), sources_.end(), s) != sources_.end()) return;
  auto hole = std::find(sources_.begin(), sources_.end(), nullptr);
  if (hole != sources_.end())
    *hole = s;
  else
    sources_.push_back(s);
}

void Mixer::Remove(AudioSource* s) {
  if (!s) return;
  auto it = std::find(sources_.begin(), sources_.end(), s);
  if (it != sources_.end()) *it = nullptr;
}

// A source on an inactive object (or a disabled one) is not heard and holds its place, as if
// paused, so showing the object again resumes it where it was.
bool Mixer::Heard(const AudioSource* s) {
  if (!s || !s->playing_ || s->paused_) return false;
  return s->enabled && (!s->gameObject || s->gameObject->ActiveInHierarchy());
}

void Mixer::Mix(float* out, int frames) {
  if (!out || frames <= 0) return;
  std::fill(out, out + static_cast<size_t>(frames) * 2, 0.f);
  sources_.erase(std::remove(sources_.begin(), sources_.end(), nullptr), sources_.end());
  for (size_t i = 0; i < sources_.size(); ++i) {
    AudioSource* s = sources_[i];
    if (s) s->fresh_ = false;
    if (!Heard(s)) continue;
    if (!s->clip || s->clip->Frames() == 0) {
      s->Stop();  // nothing to play, and an empty loop would never end
      continue;
    }
    const Walked w = Walk(*s->clip, s->loop, s->cursor_, s->volume * masterVolume, out, frames);
    s->cursor_ = w.cursor;
    if (w.ended) s->Stop();
  }
  Clamp(out, frames);
}

void Mixer::Advance(int frames, bool holdNew) {
  if (frames < 0) return;
  sources_.erase(std::remove(sources_.begin(), sources_.end(), nullptr), sources_.end());
  for (size_t i = 0; i < sources_.size(); ++i) {
    AudioSource* s = sources_[i];
    if (!s) continue;
    const bool held = holdNew && s->fresh_;
    s->fresh_ = false;
    if (held || frames == 0 || !Heard(s)) continue;
    if (!s->clip || s->clip->Frames() == 0) {
      s->Stop();
      continue;
    }
    const Walked w = Skip(s->clip->Frames(), s->loop, s->cursor_, static_cast<size_t>(frames));
    s->cursor_ = w.cursor;
    if (w.ended) s->Stop();
  }
}

void Mixer::Preview(float* out, int frames, int64_t skip) const {
  if (!out || frames <= 0) return;
  std::fill(out, out + static_cast<size_t>(frames) * 2, 0.f);
  for (const AudioSource* s : sources_) {
    if (!Heard(s) || !s->clip || s->clip->Frames() == 0) continue;
    size_t cursor = s->cursor_;
    if (skip > 0) {
      const Walked w = Skip(s->clip->Frames(), s->loop, cursor, static_cast<size_t>(skip));
      if (w.ended) continue;
      cursor = w.cursor;
    }
    Walk(*s->clip, s->loop, cursor, s->volume * masterVolume, out, frames);
  }
  Clamp(out, frames);
}

uint64_t Mixer::Digest() const {
  uint64_t h = 1469598103934665603ull;  // FNV-1a over the fields, a word at a time
  const auto add = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  const auto bits = [](float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
  };
  add(bits(masterVolume));
  for (const AudioSource* s : sources_) {
    if (!s) continue;
    add(reinterpret_cast<uintptr_t>(s));
    add(reinterpret_cast<uintptr_t>(s->clip.get()));
    add(bits(s->volume));
    add((s->loop ? 1u : 0u) | (Heard(s) ? 2u : 0u) | (s->playing_ ? 4u : 0u) | (uint64_t{s->plays_} << 8));
  }
  return h;
}

bool Mixer::AnyPlaying() const {
  for (const AudioSource* s : sources_)
    if (s && s->IsPlaying()) return true;
  return false;
}

}  // namespace eng
