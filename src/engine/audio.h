// Sound clips, audio players and the mixer whose PCM a back end plays.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"

namespace eng {

// PCM at the mixer's rate, stereo interleaved floats in -1..1.
struct AudioClip {
  std::string name;
  std::vector<float> samples;
  size_t Frames() const { return samples.size() / 2; }
  float Length() const;  // seconds
};
using ClipPtr = std::shared_ptr<const AudioClip>;

// A player on a scene object: clip, volume, loop, play, pause, stop.
class AudioSource : public Component {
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
};

class Mixer {
 public:
  static constexpr int kRate = 48000;
  // Adds the next frames of every playing source into out (stereo interleaved), after
  // zeroing it. Finished one-shot sources stop.
  void Mix(float* out, int frames);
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
  std::vector<AudioSource*> sources_;
};

}  // namespace eng
