// The leaderboard's objects in the scenes that carry them.
#pragma once

namespace content {

// Creates the leaderboard client ("DataServer", kept across scene loads) unless it exists.
void EnsureDataServer();

}  // namespace content
