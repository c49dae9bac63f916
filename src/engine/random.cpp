// PCG32 (XSH RR) and unbiased range reduction.
#include "engine/random.h"

#include <utility>

namespace eng {

// The increment must be odd for the generator's full period. The shift drops the seed's top bit,
// but the XOR below still mixes it into the state.
void Random::Seed(uint64_t seed) {
  state_ = 0;
  inc_ = (seed << 1u) | 1u;
  Next();
  state_ += 0x853c49e6748fea9bULL ^ seed;
  Next();
}

uint32_t Random::Next() {
  uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  auto rot = static_cast<uint32_t>(old >> 59u);
  // The mask turns a shift by 32, undefined when rot is 0, into a shift by 0.
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

// For 1 to 6, span is 6 and threshold 4: draws 0 to 3 are rejected, leaving a multiple of 6.
int Random::Range(int a, int b) {
  if (a > b) std::swap(a, b);
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a) + 1;  // 1 .. 2^32
  if (span > 0xffffffffULL) return static_cast<int>(static_cast<int64_t>(a) + Next());
  const auto s = static_cast<uint32_t>(span);
  // Rejection of the low part keeps every value equally likely.
  const uint32_t threshold = static_cast<uint32_t>(-s) % s;
  for (;;) {
    uint32_t r = Next();
    if (r >= threshold) return static_cast<int>(static_cast<int64_t>(a) + (r % s));
  }
}

float Random::Value() { return static_cast<float>(static_cast<double>(Next()) / 4294967295.0); }

float Random::Range(float a, float b) { return a + (b - a) * Value(); }

}  // namespace eng
