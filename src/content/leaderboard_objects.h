// The leaderboard's objects in the scenes that carry them.
#pragma once

#include <functional>
#include <vector>

#include "content/paint.h"
#include "content/preload.h"

class LeaderBoard;

namespace content {

// Creates the leaderboard client ("DataServer", kept across scene loads) unless it exists.
void EnsureDataServer();

// Builds the leaderboard panel on a canvas of its own drawn at sortOrder: the dimmer, the
// wooden frame with the mode's title, the three tabs, the player's own line, the list with
// its two row templates, the rename field, the loading indicator and the notice box.
LeaderBoard* BuildLeaderBoard(int sortOrder = 7);
// The panel's pictures drawn ahead of its first play scene (start-up work), in parts (a text
// picture in steps): where the work runs in the frames, no frame holds them all. Each weighs 1.
std::vector<preload::Job> LeaderBoardPictureParts();

// The recess the list sits in (w x h pixels, drawn once per run and size), as row art
// (paint::RowArt), and made a band a step by the start-up work: the share of it done, 0 to 1.
// Once that is 1, Recess hands it out as made; one asked for before then is finished from the
// bands drawn.
paint::RowArt RecessArt(int w, int h);
paint::BandedPicture RecessPicture(int w, int h);
eng::TexturePtr Recess(int w, int h);
float RecessStep(int w, int h);
// A list row's plain rounded strip (w x h pixels, light or dark; drawn once per run for each), the
// same ways.
paint::RowArt RowStripArt(int w, int h, bool light);
paint::BandedPicture RowStripPicture(int w, int h, bool light);
eng::TexturePtr RowStrip(int w, int h, bool light);
float RowStripStep(int w, int h, bool light);

}  // namespace content
