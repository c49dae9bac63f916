// The play scene's way out to the menu: the controller's black-out image fades in, then the
// menu scene loads.
#pragma once

namespace screens {

// Fades the play scene's black-out image to opaque black over 0.5 s and then loads "Menu";
// with killAtEnd every running animation is stopped (without completing) just before the
// load. Without a registered "Menu" scene nothing fades or loads and a log line says so,
// so the player is never left in front of a black screen.
void FadeOutToMenu(bool killAtEnd);

}  // namespace screens
