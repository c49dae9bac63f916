// The tutorials' guide: the pointing hand with its tap and drag loops, the line of text and
// the first tutorial's dark overlay, and the steps each tutorial takes on a tap on nothing and
// on an accepted drop. The objects it shows are the controller's (Manager::guid_hand,
// textGuild, blackGuild); the scene builder makes them and this component beside them.
#pragma once

#include <optional>
#include <string>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/single.h"
#include "play/ports.h"

class Block;
class Manager;

namespace tutorial {

// What the guide shows at one step: the hand's start and end (equal: a tap), and the text
// with its position, or no text.
struct GuideStep {
  eng::Vec2 start;
  eng::Vec2 end;
  std::optional<std::string> text;
  eng::Vec2 textAt;
  bool IsTap() const { return start.x == end.x && start.y == end.y; }
};

// The guide of the played mode at its current step; menuY is the height the heads-up display
// gives 0.6 below its menu button, pauseX and menuX the x of its pause and menu buttons.
GuideStep GuideFor(float menuY, float pauseX, float menuX);

// The hand's scale at rest and pressed.
constexpr float kHandRest = 0.7f;
constexpr float kHandPressed = 0.5f;
// World z of the hand and the text.
constexpr float kGuideZ = -6.f;

}  // namespace tutorial

class TutorialGuide : public eng::SingleInstance<TutorialGuide, port::TutorialGuide> {
 public:
  // The world x of the pause button's centre and of the menu button's, as the scene builder
  // laid them out (the hand of the first tutorial's last steps points at them).
  float pauseButtonX = 2.72f;
  float menuButtonX = 1.55f;

  void SetGuilHand(bool isActive) override;
  void AfterDrop(Block* block) override;
  void TapEmpty() override;

 private:
  // The tutorial of the played mode has ended: its counter stored, the flag cleared, and
  // after 1 s the ordinary game loaded into the scene.
  void Finish(int* counter, int done, const std::string& key, Block* block);
  // After 1 s: the next board of the tutorial (Manager::CheckAndCreateBlocks).
  void NextBoardLater();
  // The hand has been shown in this scene: the tutorial's first step is on screen. Until then
  // a tap on nothing is no answer to it (its board is not loaded, nor are the cells built).
  bool started_ = false;
};
