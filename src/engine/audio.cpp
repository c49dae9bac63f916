// Audio players and the mixer that sums them into the PCM a back end plays.
#include "engine/audio.h"

#include <algorithm>

#include "engine/engine.h"

namespace eng {

float AudioClip::Length() const { return static_cast<float>(Frames()) / static_cast<float>(Mixer::kRate); }

void AudioSource::Play() {
  if (!clip) {
    // Nothing to hear and no name to report.
    Stop();
    return;
  }
  cursor_ = 0;
  playing_ = true;
  paused_ = false;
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
void Mixer::Mix(float* out, int frames) {
  if (!out || frames <= 0) return;
  std::fill(out, out + static_cast<size_t>(frames) * 2, 0.f);
  sources_.erase(std::remove(sources_.begin(), sources_.end(), nullptr), sources_.end());
  for (size_t i = 0; i < sources_.size(); ++i) {
    AudioSource* s = sources_[i];
    if (!s || !s->playing_ || s->paused_) continue;
    if (!s->enabled || (s->gameObject && !s->gameObject->ActiveInHierarchy())) continue;
    const size_t n = s->clip ? s->clip->Frames() : 0;
    if (n == 0) {
      s->Stop();  // nothing to play, and an empty loop would never end
      continue;
    }
    const float* pcm = s->clip->samples.data();
    const float gain = s->volume * masterVolume;
    for (int f = 0; f < frames; ++f) {
      if (s->cursor_ >= n) {
        if (!s->loop) {
          s->Stop();
          break;
        }
        s->cursor_ = 0;
      }
      out[2 * f] += pcm[2 * s->cursor_] * gain;
      out[2 * f + 1] += pcm[2 * s->cursor_ + 1] * gain;
      ++s->cursor_;
    }
    // A one-shot that reached its end exactly is finished now, not one call later.
    if (s->playing_ && !s->loop && s->cursor_ >= n) s->Stop();
  }
  for (int k = 0; k < frames * 2; ++k) out[k] = std::clamp(out[k], -1.f, 1.f);
}

bool Mixer::AnyPlaying() const {
  for (const AudioSource* s : sources_)
    if (s && s->IsPlaying()) return true;
  return false;
}

}  // namespace eng
