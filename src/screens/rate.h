// The rate prompt: rate now, later or never.
#pragma once

#include "engine/object.h"
#include "engine/timer.h"
#include "engine/tween.h"
#include "engine/ui.h"
#include "play/ports.h"

class Rate : public eng::SingleInstance<Rate, port::Rate> {
 public:
  // The dimming backdrop.
  eng::CompRef<eng::Image> imgBG;
  // The prompt body.
  eng::ObjRef board;


  // Opens (pauses the game, pop-up 12) or closes the prompt with the panel pulse.
  void SetActive(bool isActive) override;
  // Answers the prompt: 0 rate now (stored, opens the store page), 1 later (this run only),
  // 2 never (stored); then closes it.
  void ClickButton(int id);

 private:
  void Pulse(std::function<void()> done);
};
