// libFuzzer entry for the saved-game record reader: any broken rule aborts with what went wrong.
#include <cstdio>
#include <cstdlib>

#include "fuzz/readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string problem = fuzz::CheckGameDataText(data, size);
  if (!problem.empty()) {
    std::fprintf(stderr, "game_data: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
