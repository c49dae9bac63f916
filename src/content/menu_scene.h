// The loading scene and the "Menu" scene: what they contain and where.
#pragma once

class LoadingController;
class Menu;

namespace content {

// Name of the loading scene, the first scene of a run.
inline constexpr const char* kLoadingScene = "Loading";
// The pixel height of the game's name as the loading screen and the menu draw it.
inline constexpr float kTitlePixels = 128;
// Name of the menu scene.
inline constexpr const char* kMenuScene = "Menu";

// Builds the loading screen (and the run-wide share object); returns its controller.
LoadingController* BuildLoadingScene();
// Builds the menu: one entry per mode, Game Time last; returns its controller.
Menu* BuildMenuScene();

}  // namespace content
