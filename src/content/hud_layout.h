// Builders of the play scene's heads-up bar (with the pause panel's buttons) and of the
// game-over panel, and the panel's fireworks.
#pragma once

#include <functional>
#include <vector>

#include "content/preload.h"
#include "engine/object.h"
#include "engine/timer.h"
#include "engine/ui.h"

class GamePlayUI;
class GameOver;

namespace content {

// The x of the heads-up bar's pause and menu buttons, in the bar's units.
constexpr float kPauseButtonX = 2.72f, kMenuButtonX = 1.55f;

// What the bar's builder made that the controller needs to know of.
struct HudObjects {
  // The display on the bar's root.
  GamePlayUI* ui = nullptr;
  // The pause (settings) button, tagged "ButtonSetting".
  eng::Object* buttonPause = nullptr;
  // A point on the bar's bottom edge; it moves with the bar.
  eng::Object* botTopBar = nullptr;
};

// Creates the heads-up bar under parent (the scene root when null), waiting above the screen
// for MoveIn: background, corner decoration, best and score labels, the settings button and
// the pause panel's sound, replay, leaderboard and menu buttons (tagged for the controller).
HudObjects BuildHud(eng::Object* parent);

// Creates the game-over panel on its own canvas (drawn at sortOrder) under parent, closed,
// with its buttons bound; returns its component.
GameOver* BuildGameOver(eng::Object* parent, int sortOrder);
// The drawing of the pictures of the heads-up bar and the game-over panel (each kept for the
// run), a picture or a few each (a text picture in steps), so that building them later draws
// nothing. Each part weighs 1.
std::vector<preload::Job> HudPictureParts();
// The light's pictures along the game-over flash's path over the cup, drawn once per run; and
// made one a step by the start-up work (the share of them done, 0 to 1), which SheenFrames then
// takes instead of drawing them again.
const std::vector<eng::TexturePtr>& SheenFrames();
float SheenFramesStep();

// Three bursts of sparks, played once each time the object is shown (unscaled time).
class FireworkShow : public eng::Behaviour {
  ENG_KIND(FireworkShow);
 public:
  // One spark: its element and image, filled by the builder.
  struct Spark {
    eng::CompRef<eng::RectTransform> rect;
    eng::CompRef<eng::Image> image;
  };
  // Sparks in bursts of kPerBurst; burst b uses sparks b * kPerBurst .. (b + 1) * kPerBurst - 1.
  std::vector<Spark> sparks;
  // Sparks per burst and bursts per show.
  static constexpr int kPerBurst = 14, kBursts = 3;
  // Seconds from one burst's start to the next, and a spark's life.
  static constexpr float kGap = 0.45f, kLife = 1.3f;

  // Advances the show; a show starts again when the object was hidden in the frame before.
  void Update() override;
  // Seconds since the current show began.
  float Elapsed() const { return t_; }

 private:
  float t_ = 0;
  int64_t lastFrame_ = -2;
};

}  // namespace content
