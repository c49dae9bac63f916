// Day and week numbers of a moment, in UTC; the clock the server reads them from.
#pragma once

#include <chrono>
#include <cstdint>

namespace lb {

// Milliseconds since 1970-01-01T00:00:00Z.
using Millis = int64_t;

// Days since 1970-01-01 (UTC) holding `t`.
inline int64_t DayNumber(Millis t) {
  constexpr int64_t kDay = 86'400'000;
  return t >= 0 ? t / kDay : -((-t + kDay - 1) / kDay);
}

// Weeks since the Monday 1969-12-29 (UTC) holding `t`: a week runs Monday 00:00 to
// Sunday 24:00 UTC. 1970-01-01 was a Thursday, three days after that Monday.
inline int64_t WeekNumber(Millis t) {
  int64_t d = DayNumber(t) + 3;
  return d >= 0 ? d / 7 : -((-d + 6) / 7);
}

// Where the server reads the time; tests hand in one they move by hand.
class Clock {
 public:
  virtual ~Clock() = default;
  // The current time in milliseconds since the epoch.
  virtual Millis Now() const = 0;
};

class SystemClock final : public Clock {
 public:
  Millis Now() const override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  }
};

}  // namespace lb
