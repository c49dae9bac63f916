// The scenes the application registers, and what tools can observe of them.
#pragma once

#include <optional>

#include "engine/math.h"
#include "platform/json.h"

class Block;

namespace content {

inline constexpr const char* kFirstScene = "Loading";

// Starts making the game's sounds on a thread of their own, beside the start-up work (see
// content/preload.h), where there are threads; the first use of a sound waits for them.
void StartSoundWork();
// Starts drawing every picture the scenes after the loading screen use (they are kept for the
// run) while it runs (see content/preload.h), so that no frame of the running game stalls its
// sound while a picture is drawn. The app calls it just before it builds the first scene (the
// scene that will follow it is read from the stored settings), so the first pictures are drawn
// while the loading screen is built.
void StartPreload();
// Ends that work after the job under way (the app calls it before it starts again or leaves;
// what was not drawn is drawn when a scene asks for it).
void StopPreload();
// Registers the build function of every scene with the engine.
void RegisterScenes();
// Adds the observable state of the running scene (for browser tests and tools).
void DescribeState(plat::json::Value& out);
// The screen point (pixels) to drag a tray piece to so that it lands on the first cell where
// it fits, or none when it fits nowhere.
std::optional<eng::Vec2> DropPoint(const Block& block);

}  // namespace content
