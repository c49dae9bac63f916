// Plays the engine mixer's output through WebAudio, written ahead from the frame loop.
#pragma once

#include "engine/audio.h"
#include "engine/audio_ring.h"

namespace plat::web {

// A ring of mixed frames that an audio worklet plays on the audio thread (a script processor
// on the page where worklets are missing). Every frame the loop moves the mixer on to where
// the device is and keeps kTargetFrames written over what is unplayed, so the page sleeps
// between frames while sound plays and a new sound is heard at the device's next block.
// Without WebAudio (or before the first gesture) the mixer still advances at real time and
// makes no sound, so one-shot sounds end when they would have.
class WebAudio {
 public:
  // Frames of 48 kHz audio written ahead of the device (0.4 s), far longer than the loop
  // sleeps; the end is written only once fewer than kLowFrames (0.25 s) are left, so most
  // wakes of a still page send nothing.
  static constexpr int kTargetFrames = 19200;
  static constexpr int kLowFrames = 12000;

  // Creates or resumes the audio context; call from inside a user gesture's event.
  void Unlock();
  // Stops the device while the page is hidden and drops what was written ahead.
  void Suspend();
  // Starts the device again after Suspend.
  void Resume();
  // Moves the mixer on to the device's position and writes what it will play next.
  void Feed(eng::Mixer& mixer);
  // True once an audio context exists, runs and has a node playing the ring.
  bool Running() const;

 private:
  eng::AudioFeed feed_{kTargetFrames, kLowFrames};
  double lastMs_ = -1;  // wall time of the last Feed while not playing (ms)
};

}  // namespace plat::web
