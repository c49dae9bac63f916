// The process-wide services record and the log entry.
#include "platform/platform.h"

#include <cstdio>

namespace plat {

// Keeps one Services record, built on the first call and handed out by reference, so Log follows
// whatever the app or a test last installed; the rest turns advert enums into words.
Services& Current() {
  static Services s;
  return s;
}

void Log(const std::string& line) {
  auto& s = Current();
  // Calling an empty std::function throws, so lines logged before one is installed go to stderr.
  if (s.log)
    s.log(line);
  else
    std::fprintf(stderr, "%s\n", line.c_str());
}

const char* AdKindName(AdKind kind) {
  switch (kind) {
    case AdKind::Banner: return "banner";
    case AdKind::Interstitial: return "interstitial";
    case AdKind::Rewarded: return "rewarded";
  }
  return "?";
}

const char* AdEventName(AdEvent event) {
  switch (event) {
    case AdEvent::Requested: return "requested";
    case AdEvent::Loaded: return "loaded";
    case AdEvent::LoadFailed: return "failed to load";
    case AdEvent::Opened: return "shown";
    case AdEvent::Rewarded: return "rewarded";
    case AdEvent::Closed: return "closed";
    case AdEvent::ShowFailed: return "failed to show";
  }
  // Reached only by a value outside the enumerators, such as a cast integer.
  return "?";
}

}  // namespace plat
