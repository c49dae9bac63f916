// Test entry: every test starts from a fresh engine with a quiet, captured log.
#include <gtest/gtest.h>

#include "support/sound_calls.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Sound requests are recorded from the first test on, as if each test had reset the record.
  SoundCalls::Reset();
  return RUN_ALL_TESTS();
}
