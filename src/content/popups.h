// The play scene's pop-ups (continue offer, rate prompt, score pop-ups) and the run-wide
// share object.
#pragma once

#include <functional>
#include <vector>

#include "content/preload.h"
#include "engine/object.h"

class SaveMe;
class Rate;
class ScoreAndEffect;
class Share;

namespace content {

// What BuildPlayScreens made.
struct PlayScreens {
  SaveMe* saveMe = nullptr;
  Rate* rate = nullptr;
  ScoreAndEffect* scoreAndEffect = nullptr;
};

// Builds the continue offer and the rate prompt on a canvas of their own (drawn at
// sortOrder), and the score pop-ups in the world; also makes sure the share object exists.
PlayScreens BuildPlayScreens(int sortOrder = 5);
// Builds the continue offer under canvas.
SaveMe* BuildSaveMe(eng::Object* canvas);
// Builds the rate prompt under canvas.
Rate* BuildRate(eng::Object* canvas);
// The drawing of the pictures of the continue offer, the rate prompt and the score pop-ups
// (each kept for the run), a picture or a few each (a text picture in steps), so that building
// them later draws nothing. Each part weighs 1.
std::vector<preload::Job> PopupPictureParts();
// Builds the two score pop-ups and their pictures.
ScoreAndEffect* BuildScoreAndEffect();
// The run-wide share object (with its on-screen notice), made on first call.
Share* EnsureShare();

}  // namespace content
