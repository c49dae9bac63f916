// Mixed audio written ahead of a live device, and the feed that keeps the mixer in step with it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio.h"

namespace eng {

// Stereo frames waiting for a device, each addressed by the number of the frame at which the
// device plays it (frames counted from 0 since the ring began). What the device has not taken
// yet can be written again, so a change made now is heard at the device's next read instead of
// after everything queued before it. Not thread-safe: a back end whose device reads on another
// thread guards both sides with one lock.
class AudioRing {
 public:
  // Room for capacity frames ahead of the device.
  explicit AudioRing(int capacity);
  // The number of the next frame the device takes.
  int64_t Played() const { return played_; }
  // One past the last frame written; never below Played.
  int64_t End() const { return end_ > played_ ? end_ : played_; }
  // Frames the device has taken with nothing written for them (it heard silence).
  int64_t Underruns() const { return underruns_; }
  // Writes frames (stereo interleaved) for the frames numbered at, at+1, ...; they replace what
  // was there and end what is queued. Frames the device has already taken and those beyond the
  // ring's room are left out. Returns how many were stored.
  int Write(int64_t at, const float* samples, int frames);
  // The device's side: copies the next frames into out, silence where nothing was written, and
  // moves Played on by frames.
  void Read(float* out, int frames);
  // Drops everything not yet played.
  void Clear() { end_ = played_; }

 private:
  std::vector<float> ring_;
  int64_t capacity_;
  int64_t played_ = 0, end_ = 0, underruns_ = 0;
};

// Drives a mixer for a device that plays ahead of the frame loop. Each frame the mixer's
// sources move on by what the device took since the last frame (sources started in between
// begin where the device is now), and what the device is to play until `ahead` frames past
// its position is previewed from them, to be written over what it has not taken yet. While
// nothing but time changes, what was written stands, and the frames past its end are
// previewed only once fewer than `low` are left (fewer, larger writes). Headless runs mix
// directly and never use it.
class AudioFeed {
 public:
  AudioFeed(int ahead, int low) : ahead_(ahead), low_(low) {}
  explicit AudioFeed(int ahead) : AudioFeed(ahead, ahead) {}
  // Frames kept written ahead of the device (the look-ahead).
  int Ahead() const { return ahead_; }
  // The device is at frame played: the mixer moves on to it and Samples() gets the frames to
  // write at frame At(). The first call after Restart (or ever) takes the device's position
  // as the mixer's without moving it on.
  void Feed(Mixer& mixer, int64_t played);
  // The device's frame numbers start again, or what was written is gone (a new device, a
  // cleared ring): the next Feed takes the device's position and writes the whole look-ahead.
  void Restart() { anchored_ = false; }
  // The frame number of Samples()[0..1].
  int64_t At() const { return from_; }
  // The frames to write (stereo interleaved), Frames() of them; often none.
  const std::vector<float>& Samples() const { return samples_; }
  int Frames() const { return static_cast<int>(samples_.size() / 2); }

 private:
  int ahead_, low_;
  bool anchored_ = false;
  int64_t at_ = 0;    // the frame the mixer's sources stand at
  int64_t from_ = 0;  // where Samples() go
  int64_t end_ = 0;   // one past the last frame written
  uint64_t digest_ = 0;
  std::vector<float> samples_;
};

}  // namespace eng
