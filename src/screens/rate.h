// The rate prompt: rate now, later or never.
#pragma once

#include "engine/object.h"
#include "engine/timer.h"
#include "engine/tween.h"
#include "engine/ui.h"
#include "play/later_components.h"

class Rate : public eng::Behaviour, public eng::SingleInstance<Rate>, public RatePrompt {
 public:
  // The single instance (the interface's own pointer is set alongside it).
  using eng::SingleInstance<Rate>::instance;
  // The dimming backdrop.
  eng::CompRef<eng::Image> imgBG;
  // The prompt body.
  eng::ObjRef board;

  // Registers as the instance (and as the rate prompt) or destroys its own object.
  void Awake() override;
  void OnDestroy() override;

  // Opens (pauses the game, pop-up 12) or closes the prompt with the panel pulse.
  void SetActive(bool isActive) override;
  // Answers the prompt: 0 rate now (stored, opens the store page), 1 later (this run only),
  // 2 never (stored); then closes it.
  void ClickButton(int id);

 private:
  void Pulse(std::function<void()> done);
};
