// The device-side ring of mixed audio addressed by frame number, and the look-ahead feed.
#include "engine/audio_ring.h"

#include <algorithm>
#include <climits>

namespace eng {

AudioRing::AudioRing(int capacity) : ring_(static_cast<size_t>(std::max(capacity, 1)) * 2, 0.f), capacity_(std::max(capacity, 1)) {}

int AudioRing::Write(int64_t at, const float* samples, int frames) {
  if (!samples || frames <= 0) return 0;
  const int64_t limit = played_ + capacity_;
  // A gap between what was queued and the new frames is silence, not what the ring held before.
  for (int64_t p = End(); p < std::min(at, limit); ++p) {
    const size_t j = static_cast<size_t>(p % capacity_) * 2;
    ring_[j] = ring_[j + 1] = 0.f;
  }
  const int64_t from = std::max(at, played_), to = std::min(at + frames, limit);
  for (int64_t p = from; p < to; ++p) {
    const size_t j = static_cast<size_t>(p % capacity_) * 2, k = static_cast<size_t>(p - at) * 2;
    ring_[j] = samples[k];
    ring_[j + 1] = samples[k + 1];
  }
  end_ = std::max(to, played_);
  return static_cast<int>(std::max<int64_t>(0, to - from));
}

void AudioRing::Read(float* out, int frames) {
  if (!out || frames <= 0) return;
  for (int f = 0; f < frames; ++f, ++played_) {
    if (played_ < end_) {
      const size_t j = static_cast<size_t>(played_ % capacity_) * 2;
      out[2 * f] = ring_[j];
      out[2 * f + 1] = ring_[j + 1];
    } else {
      out[2 * f] = out[2 * f + 1] = 0.f;
      ++underruns_;
    }
  }
}

void AudioFeed::Feed(Mixer& mixer, int64_t played) {
  bool fresh = false;
  if (!anchored_) {
    anchored_ = fresh = true;
    at_ = played;
    mixer.Advance(0, true);
  } else {
    // The device's clock only runs forward; the sources follow it, whatever it played.
    int64_t gone = std::max<int64_t>(0, played - at_);
    at_ += gone;
    do {
      const int step = static_cast<int>(std::min<int64_t>(gone, INT_MAX));
      mixer.Advance(step, true);
      gone -= step;
    } while (gone > 0);
  }
  const uint64_t digest = mixer.Digest();
  const int64_t until = at_ + std::max(ahead_, 0);
  // Unchanged but for time, the frames written from at_ to end_ are what a preview would make.
  const bool same = !fresh && digest == digest_ && end_ >= at_ && end_ <= until;
  digest_ = digest;
  if (same && end_ - at_ >= low_) {
    from_ = end_;
    samples_.clear();
    return;
  }
  from_ = same ? end_ : at_;
  samples_.resize(static_cast<size_t>(until - from_) * 2);
  mixer.Preview(samples_.data(), static_cast<int>(until - from_), from_ - at_);
  end_ = until;
}

}  // namespace eng
