// Sound clips, audio players and the mixer whose PCM a back end plays.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"

namespace eng {

// PCM at the mixer's rate, stereo interleaved 16-bit samples: a sample s stands for the value
// s / 32768 in -1..1 (half the memory of floats, and finer than any device plays).
struct AudioClip {
  // The value of one step of a sample.
  static constexpr float kStep = 1.f / 32768.f;
  std::string name;
  std::vector<int16_t> samples;
  size_t Frames() const { return samples.size() / 2; }
  float Length() const;  // seconds
  // Sample i as a value in -1..1.
  float Sample(size_t i) const { return static_cast<float>(samples[i]) * kStep; }
  // Every sample as a value in -1..1.
  std::vector<float> Floats() const;
  // Stores the interleaved values v (n of them), rounded to the nearest step and held to full scale.
  void SetFloats(const float* v, size_t n);
  void SetFloats(const std::vector<float>& v) { SetFloats(v.data(), v.size()); }
  // One value in -1..1 as a stored sample: the nearest step, a half away from zero as
  // std::lround rounds it, held to full scale; NaN counts as silence (+1 has no 16-bit step of
  // its own and takes the top one). Inline: the music alone is millions of samples, made at
  // start-up.
  static int16_t ToSample(float v) {
    if (!(v == v)) return 0;
    const float x = std::clamp(v * 32768.f, -32768.f, 32767.f);
    const int whole = static_cast<int>(x);  // toward zero; x - whole is exact at these sizes
    const float rest = x - static_cast<float>(whole);
    return static_cast<int16_t>(whole + static_cast<int>(rest >= 0.5f) - static_cast<int>(rest <= -0.5f));
  }
};
using ClipPtr = std::shared_ptr<const AudioClip>;

// A player on a scene object: clip, volume, loop, play, pause, stop.
class AudioSource : public Component {
  ENG_KIND(AudioSource);
 public:
  ClipPtr clip;
  float volume = 1;
  bool loop = false;
  void Play();
  void Pause();
  void UnPause();
  void Stop();
  bool IsPlaying() const { return playing_ && !paused_; }
  // Frames of the clip already mixed since Play (back to 0 when a loop wraps).
  size_t Cursor() const { return cursor_; }
  ~AudioSource() override;

 private:
  friend class Mixer;
  size_t cursor_ = 0;
  bool playing_ = false, paused_ = false;
  bool fresh_ = false;  // started since the mixer last moved on
  uint32_t plays_ = 0;  // Play calls, so that a restart changes the mixer's digest
};

class Mixer {
 public:
  static constexpr int kRate = 48000;
  // Adds the next frames of every playing source into out (stereo interleaved), after
  // zeroing it. Finished one-shot sources stop.
  void Mix(float* out, int frames);
  // Moves every source on by frames exactly as Mix would (loops wrap, one-shots that reach
  // their end stop, sources held by Mix stay held), without making any sound. With holdNew,
  // sources started since the last Mix or Advance stay at their first frame: a device that
  // plays ahead of the frame loop has not begun them yet.
  void Advance(int frames, bool holdNew = false);
  // Writes into out (stereo interleaved) the frames that Mix would make after its next skip
  // frames, changing nothing.
  void Preview(float* out, int frames, int64_t skip = 0) const;
  // A digest of all but time that decides what the mix sounds like: the sources listed, their
  // clips, volumes, loops, whether they are heard and each Play, and the master volume. While
  // it stays the same, what was previewed before an Advance is still what Mix would make.
  uint64_t Digest() const;
  float masterVolume = 1;
  // Told of every Play (clip name and volume); the headless back end records it.
  std::function<void(const std::string&, float)> onPlay;
  // Lists a source for mixing (Play does this); a listed source is mixed while it plays.
  void Add(AudioSource* s);
  // Takes a source off the list (Stop and its destructor do this).
  void Remove(AudioSource* s);
  // Whether a listed source is playing (a back end that queues sound must go on feeding it).
  bool AnyPlaying() const;
  void Reset() {
    sources_.clear();
    onPlay = nullptr;
    masterVolume = 1;
  }

 private:
  static bool Heard(const AudioSource* s);
  std::vector<AudioSource*> sources_;
};

}  // namespace eng
