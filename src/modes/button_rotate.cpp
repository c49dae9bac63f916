// The rotate button: charges earned from star points, the spinning symbol, the load gauge, and
// the press that arms the tray.
#include "modes/button_rotate.h"

#include <algorithm>
#include <string>

#include "board/data.h"
#include "engine/timer.h"
#include "play/manager.h"

namespace {

// How long the gauge stays full after a charge is earned, in seconds of real time.
constexpr float kFullGaugeTime = 1.0f;
// The tutorial step that waits for the button's first charge, and the one that follows it.
constexpr int kTutorialWaitsForLoad = 2;
constexpr int kTutorialPressButton = 3;

}  // namespace

void ButtonRotate::Start() {
  // The label and the symbol start at rest ("0", no spin); the shared counters must agree, or
  // a charge or a spent arming left from an earlier scene would act behind a button showing 0.
  Data::countRotate = 0;
  Data::isSubRotate = false;
  CreatePoints(0);
}

void ButtonRotate::Down() {
  if (Data::countRotate < 1) return;
  gameObject->localScale = {1.1f, 1.1f, 1.1f};
}

void ButtonRotate::Up() {
  if (Data::countRotate < 1) return;
  gameObject->localScale = {1.f, 1.f, 1.f};
  if (Manager* m = Manager::instance.get()) m->RotateBlocks(true);
}

void ButtonRotate::SetCountRotate(int delta) {
  Data::countRotate = std::clamp(Data::countRotate + delta, 0, MAX_COUNT_ROTATE);
  ShowCount();
  SetViewCountRotate(Data::countRotate > 0);
}

void ButtonRotate::ShowCount() {
  if (txtCountRotate) txtCountRotate->text = std::to_string(Data::countRotate);
}

void ButtonRotate::SetViewCountRotate(bool isEnable) {
  if (!yinyangAnimation) return;
  eng::Object* symbol = yinyangAnimation.get();
  if (isEnable) {
    // One spin only: a second charge must not start a second spin fighting the first.
    if (spin_.IsActive()) return;
    spin_ = eng::tween::LocalRotate(symbol, {0.f, 0.f, -360.f}, 1.f, eng::RotateMode::Beyond360)
                .SetLoops(-1, eng::Loop::Restart);
    return;
  }
  symbol->localEuler = {0.f, 0.f, 0.f};
  eng::tween::Kill(symbol);
  spin_ = eng::TweenRef();
}

void ButtonRotate::CreatePoints(int per) {
  if (!yinyangLoad) return;
  eng::Object* gauge = yinyangLoad->gameObject;
  if (!gaugeKnown_) {
    gaugeCentre_ = gauge->localPosition.y;
    gaugeKnown_ = true;
  }
  const float h = std::clamp(static_cast<float>(per) / static_cast<float>(COUNT_STAR_TO_ONE), 0.f, 1.f);
  yinyangLoad->size = {1.f, h};
  // Our sprites are drawn about their centre: keep the bottom edge put so the gauge fills upwards.
  gauge->localPosition.y = gaugeCentre_ - 0.5f + h / 2.f;
}

void ButtonRotate::SetLoad(int per) {
  curentLoad += per;
  CreatePoints(curentLoad);
  if (curentLoad < COUNT_STAR_TO_ONE) return;
  curentLoad = 0;  // points beyond six in one call are lost
  SetCountRotate(+1);
  After(kFullGaugeTime, [this] {
    if (Data::isTutorial && Data::countHelpRotate == kTutorialWaitsForLoad) {
      Data::countHelpRotate = kTutorialPressButton;
      if (Manager* m = Manager::instance.get()) m->SetGuilHand(true);
    }
    CreatePoints(curentLoad);
  }, eng::TimeKind::Unscaled);
}

void ButtonRotate::ResetRotate() {
  Data::isSubRotate = false;
  curentLoad = 0;
  Data::countRotate = 0;
  SetViewCountRotate(false);
  ShowCount();
  SetLoad(0);
}

void ButtonRotate::SetData(int countRotate, int countLoad) {
  // A saved game written by this game is always within these bounds; a damaged one must not
  // give more charges than the button can hold, or a load that never fills.
  Data::countRotate = std::clamp(countRotate, 0, MAX_COUNT_ROTATE);
  ShowCount();
  SetViewCountRotate(Data::countRotate > 0);
  SetLoad(std::clamp(countLoad, 0, COUNT_STAR_TO_ONE - 1));
}
