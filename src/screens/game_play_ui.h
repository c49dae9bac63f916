// The heads-up display of the play scene: score and best rolls, the bar's slide-in under the
// screen's top edge, and the pause panel with its sound, replay, leaderboard and menu buttons.
#pragma once

#include <array>
#include <string>

#include "engine/object.h"
#include "engine/rolling_number.h"
#include "engine/render.h"
#include "engine/sprite.h"
#include "engine/timer.h"
#include "engine/tween.h"
#include "play/ports.h"

class GamePlayUI : public eng::SingleInstance<GamePlayUI, port::GamePlayUI> {
 public:
  // The current score's label.
  eng::TextLabel* txtScore = nullptr;
  // The mode's best score's label.
  eng::TextLabel* txtBest = nullptr;
  // The sound button's face.
  eng::CompRef<eng::Sprite> sprSound;
  // Sound button pictures: index 0 sound off, index 1 sound on.
  std::array<eng::TexturePtr, 2> sprsSound;
  // The best-score label group (rests at local x -1.28, slides to -10.18 while paused).
  eng::ObjRef labelHighScore;
  // The score label group (rests at local x 1.29, slides to -7.38 while paused).
  eng::ObjRef labelScore;
  // The pause panel's four buttons; they rest at scale 0 while the panel is closed.
  eng::ObjRef btMusic, btReplay, btRank, btMenu;
  // The bar's background, 7.2 x 2 world units centred on the bar's origin.
  eng::ObjRef bg;
  // A decoration pinned to the screen's top-left corner once the bar is in.
  eng::ObjRef deco;

  // Shows the sound button for Data::isSound.
  void Start() override;

  // The value shown by txtScore (points); setting it writes its digits.
  int Score() const { return scoreRoll.Value(); }
  void Score(int value);
  // The value shown by txtBest (points); setting it writes its digits.
  int Best() const { return bestRoll.Value(); }
  void Best(int value);
  // Rolls Score from the value shown to score (points) over 2.0 s in integer steps.
  void SetScore(int score) override;
  // Rolls Best to bestScore (points) over 2.0 s.
  void SetBest(int bestScore) override;
  // Reads the mode's best from the settings store, rolls Score to 0 and Best to it.
  void ResetScore() override;

  // Slides the bar to the screen's top edge topLeft (world units) in 0.5 s, below a notch
  // delta world units tall when isNotch, stretching the background on wide screens.
  void MoveIn(eng::Vec3 topLeft, float delta, bool isNotch) override;
  // Once the bar is in: lays it out again at once when the screen changes size.
  void Update() override;
  // Puts the bar, its background and the corner decoration at the screen's top edge now.
  void Relayout();
  // The world y of the menu button plus delta (world units), for the guide's hand.
  float PosYMenuButton(float delta) const override;
  // Toggles Data::isPauseGame and opens or closes the pause panel to match.
  void SettingClick() override;
  // Opens (true, 1.0 s) or closes (false, 1.4 s) the pause panel.
  void SetActive(bool isActive);
  // Shows the sound button for Data::isSound.
  void SetStatesSound() override;
  // Stops the label and button animations, jumping each to its end.
  void KillPanelAnimations();
  // Switches sound and music on or off and stores the switch (not during the guide).
  void SoundButton() override;
  // Opens the leaderboard on its three tables (not during the guide).
  void RankButton() override;
  // Saves the game and fades out to the menu scene; ends the guide for good.
  void MenuButton() override;
  // Starts the game over from the pause panel and closes it (not during the guide).
  void ReSetButton() override;

 private:
  // The bar has been moved in, with this notch offset, for a screen of this size and zoom.
  bool isIn_ = false;
  float delta_ = 0.f;
  bool isNotch_ = false;
  int laidWidth_ = 0, laidHeight_ = 0;
  float laidSize_ = 0.f;
  void NoteLayout();
  // The labels' values and rolls; a roll writes the digits of every value it passes.
  eng::RollingNumber scoreRoll{this, [this](int v) {
                                 if (txtScore) txtScore->text = std::to_string(v);
                               }};
  eng::RollingNumber bestRoll{this, [this](int v) {
                                if (txtBest) txtBest->text = std::to_string(v);
                              }};
};
