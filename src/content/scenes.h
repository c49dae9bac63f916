// The scenes the application registers, and what tools can observe of them.
#pragma once

#include <optional>

#include <nlohmann/json.hpp>

#include "engine/math.h"

class Block;

namespace content {

inline constexpr const char* kFirstScene = "Loading";

// Draws every picture the scenes use (they are kept for the run), so that no frame of the
// running game stalls its sound while a picture is drawn. The app calls it before the first
// scene, once the font is loaded.
void PreparePictures();
// Registers the build function of every scene with the engine.
void RegisterScenes();
// Adds the observable state of the running scene (for browser tests and tools).
void DescribeState(nlohmann::json& out);
// The screen point (pixels) to drag a tray piece to so that it lands on the first cell where
// it fits, or none when it fits nowhere.
std::optional<eng::Vec2> DropPoint(const Block& block);

}  // namespace content
