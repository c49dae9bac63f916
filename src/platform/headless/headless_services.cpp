// Recording stand-ins for the system's browser, share sheet and clipboard.
#include "platform/headless/headless_services.h"

namespace plat {

// Replaces three callbacks with ones that append their arguments to this recorder's lists. The
// answers urlOpens and shareOutcome are read at each call, so a test can change them between
// calls; the clipboard callback always reports success.
void ServiceRecorder::Install(Services& services, bool log) {
  services.openUrl = [this, log](const std::string& url) {
    urls.push_back(url);
    if (log) Log("open url: " + url);
    return urlOpens;
  };
  services.share = [this, log](const std::string& subject, const std::string& text, const std::string& filePath) {
    shares.push_back({subject, text, filePath});
    if (log) Log("share: " + subject + " | " + text + (filePath.empty() ? "" : " | " + filePath));
    return shareOutcome;
  };
  services.setClipboardText = [this, log](const std::string& text) {
    clipboard.push_back(text);
    if (log) Log("clipboard: " + text);
    return true;
  };
}

}  // namespace plat
