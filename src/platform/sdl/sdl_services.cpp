// SDL-backed links and clipboard; sharing on a desktop means copying.
#include "platform/sdl/sdl_services.h"

#include <SDL.h>

namespace plat::sdl {

namespace {

bool CopyText(const std::string& text) {
  if (SDL_SetClipboardText(text.c_str()) == 0) return true;
  Log(std::string("clipboard: ") + SDL_GetError());
  return false;
}

}  // namespace

void InstallServices(Services& services) {
  services.openUrl = [](const std::string& url) {
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    Log("cannot open " + url + ": " + SDL_GetError());
    return false;
  };
  services.setClipboardText = CopyText;
  // The picture stays in the cache folder: the clipboard takes text only.
  services.share = [](const std::string& subject, const std::string& text, const std::string& /*filePath*/) {
    return CopyText(subject + "\n" + text) ? ShareOutcome::Clipboard : ShareOutcome::Failed;
  };
}

}  // namespace plat::sdl
