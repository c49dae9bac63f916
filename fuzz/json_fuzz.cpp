// libFuzzer entry for the JSON reader, checked against the reference library: any disagreement
// aborts with what went wrong.
#include <cstdio>
#include <cstdlib>

#include "fuzz/readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string problem = fuzz::CheckJsonText(data, size);
  if (!problem.empty()) {
    std::fprintf(stderr, "json: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
