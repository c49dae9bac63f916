// Per-key request budgets: a token bucket per device id and per client address.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "periods.h"

namespace lb {

// Each key may make `perMinute` requests in a burst and then one every 60/perMinute seconds.
// Buckets that have filled up again are forgotten, so memory follows the active keys only.
class RateLimiter {
 public:
  // `perMinute` 0 switches the limit off.
  explicit RateLimiter(int perMinute) : perMinute_(perMinute) {}

  // Takes one request from `key`'s budget. Returns 0 when allowed, otherwise the whole
  // seconds (at least 1) after which a request will be allowed again.
  int Take(const std::string& key, Millis now);

 private:
  struct Bucket {
    double tokens;
    Millis at;
  };
  struct Shard {
    std::mutex mu;
    std::unordered_map<std::string, Bucket> buckets;
    Millis lastSweep = 0;
  };
  double Refill(const Bucket& b, Millis now) const;

  int perMinute_;
  std::array<Shard, 16> shards_;
};

}  // namespace lb
