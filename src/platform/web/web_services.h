// The browser's links, share sheet and clipboard.
#pragma once

#include "platform/platform.h"

namespace plat::web {

// Sets openUrl (a new browser tab), share (navigator.share when the browser has it, with the
// picture when it can take files; otherwise the clipboard) and setClipboardText.
void InstallServices(Services& services);

}  // namespace plat::web
