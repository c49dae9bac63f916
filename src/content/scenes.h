// The scenes the application registers, and what tools can observe of them.
#pragma once

#include <nlohmann/json.hpp>

namespace content {

inline constexpr const char* kFirstScene = "GamePlay";

// Registers the build function of every scene with the engine.
void RegisterScenes();
// Adds the observable state of the running scene (for browser tests and tools).
void DescribeState(nlohmann::json& out);

}  // namespace content
