// Token buckets, sharded so that threads seldom wait on each other.
#include "rate_limit.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace lb {

double RateLimiter::Refill(const Bucket& b, Millis now) const {
  double elapsed = static_cast<double>(std::max<Millis>(0, now - b.at));
  return std::min<double>(perMinute_, b.tokens + elapsed * perMinute_ / 60'000.0);
}

int RateLimiter::Take(const std::string& key, Millis now) {
  if (perMinute_ <= 0) return 0;
  Shard& s = shards_[std::hash<std::string>{}(key) % shards_.size()];
  std::lock_guard lock(s.mu);
  if (now - s.lastSweep > 60'000) {
    // Forget buckets that are full again: they behave exactly like new ones.
    for (auto it = s.buckets.begin(); it != s.buckets.end();) {
      it = Refill(it->second, now) >= perMinute_ ? s.buckets.erase(it) : std::next(it);
    }
    s.lastSweep = now;
  }
  auto [it, fresh] = s.buckets.try_emplace(key, Bucket{static_cast<double>(perMinute_), now});
  Bucket& b = it->second;
  double tokens = fresh ? b.tokens : Refill(b, now);
  b.at = now;
  if (tokens >= 1.0) {
    b.tokens = tokens - 1.0;
    return 0;
  }
  b.tokens = tokens;
  double waitMs = (1.0 - tokens) * 60'000.0 / perMinute_;
  return std::max(1, static_cast<int>(std::ceil(waitMs / 1000.0)));
}

}  // namespace lb
