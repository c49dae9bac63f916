// The continue offer: a 10 s bar, its tune and a spinning cube; accept starts the rewarded
// video, decline or time-out ends the game.
#pragma once

#include "engine/object.h"
#include "engine/timer.h"
#include "engine/tween.h"
#include "engine/ui.h"
#include "play/ports.h"

class SaveMe : public eng::SingleInstance<SaveMe, port::SaveMe> {
 public:
  // The dimming backdrop, shown while the panel is.
  eng::CompRef<eng::Image> imageShadow;
  // The panel body.
  eng::CompRef<eng::RectTransform> Frame;
  // The countdown bar, fill 0 (empty) to 1 (full).
  eng::CompRef<eng::Image> load;
  // A decoration that spins while the panel is shown.
  eng::ObjRef cube;
  // True while the offer runs.
  bool isActive = false;

  // Spins the cube by 100 degrees per second about each axis while the offer runs.
  void Update() override;

  // Opens the offer; the bar fills over 10 s and then declines it. score is not used.
  void Show(int score) override;
  // Closes the offer: stops the bar, swaps the tunes back, pulses the panel and hides it.
  void Hide() override;
  // Accept: closes the offer and asks for the rewarded video.
  void ButtonOK();
  // Decline (also the bar's time-out): closes the offer and runs the end of the game.
  void ButtonNoThank();

 private:
  eng::TweenRef fill_;
  void Pulse(std::function<void()> done);
};
