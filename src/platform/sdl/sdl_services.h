// The desktop's links, share and clipboard through SDL.
#pragma once

#include "platform/platform.h"

namespace plat::sdl {

// Sets openUrl (SDL_OpenURL), setClipboardText (SDL_SetClipboardText) and share: a desktop
// has no share sheet, so the subject and text go to the clipboard. Needs SDL's video
// subsystem (the window) for the clipboard.
void InstallServices(Services& services);

}  // namespace plat::sdl
