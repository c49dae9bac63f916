// Plays the engine mixer's output through WebAudio, fed from the frame loop (no threads).
#pragma once

#include <vector>

#include "engine/audio.h"

namespace plat::web {

// A ring buffer on the page side that a script processor node drains; the frame loop keeps
// it topped up. Without WebAudio (or before the first gesture) the mixer still advances at
// real time and its output is dropped, so one-shot sounds end when they would have.
class WebAudio {
 public:
  // Frames of 48 kHz audio kept queued ahead of the device (about 85 ms).
  static constexpr int kTargetFrames = 4096;

  // Creates or resumes the audio context; call from inside a user gesture's event.
  void Unlock();
  // Stops the device while the page is hidden and drops what was queued.
  void Suspend();
  // Starts the device again after Suspend.
  void Resume();
  // Mixes what the device will need before the next frame and queues it.
  void Feed(eng::Mixer& mixer);
  // True once an audio context exists and is running.
  bool Running() const;

 private:
  std::vector<float> scratch_;
  double lastMs_ = -1;  // wall time of the last Feed while not playing (ms)
};

}  // namespace plat::web
