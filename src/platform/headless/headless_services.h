// The test back end's links, share sheet and clipboard: every call is recorded, nothing leaves the process.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace plat {

// Records what the game asked of the system so tests (and headless runs) can inspect it.
class ServiceRecorder {
 public:
  // One share request as the game made it.
  struct ShareCall {
    std::string subject, text, filePath;
  };

  // Points openUrl, share and setClipboardText of services at this recorder; with log, each
  // call also writes a line to the platform log. The recorder must outlive those services.
  void Install(Services& services, bool log = false);

  std::vector<std::string> urls;
  std::vector<ShareCall> shares;
  std::vector<std::string> clipboard;
  // What share answers (a phone with a sheet by default).
  ShareOutcome shareOutcome = ShareOutcome::Sheet;
  // What openUrl answers.
  bool urlOpens = true;
};

}  // namespace plat
