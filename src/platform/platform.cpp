// The process-wide services record and the log entry.
#include "platform/platform.h"

#include <cstdio>

namespace plat {

Services& Current() {
  static Services s;
  return s;
}

void Log(const std::string& line) {
  auto& s = Current();
  if (s.log)
    s.log(line);
  else
    std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace plat
