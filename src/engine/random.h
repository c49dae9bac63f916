// The one seeded random generator; our own so a seed gives the same game on every build.
#pragma once

#include <cstdint>

namespace eng {

// PCG32 with our own range reduction (no standard-library distributions, which differ
// between standard libraries).
class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);
  uint32_t Next();
  // Uniform integer from a to b, both included (a <= b; swapped otherwise).
  int Range(int a, int b);
  // Uniform float from a to b, both included.
  float Range(float a, float b);
  // Uniform float in [0, 1].
  float Value();

 private:
  uint64_t state_ = 0;
  uint64_t inc_ = 1;
};

}  // namespace eng
