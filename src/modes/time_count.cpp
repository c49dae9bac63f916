// The Game Time clock: ticking, pausing, running out, and adding collected seconds.
#include "modes/time_count.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "board/cells.h"
#include "board/data.h"
#include "engine/engine.h"
#include "engine/tween.h"
#include "play/manager.h"

namespace {

const char* const kTick = "StepTime";
// The first tick after a start or a restart, then one a second.
constexpr float kFirstTick = 2.f;
constexpr float kInterval = 1.f;
// The tutorial's clock stops here.
constexpr float kTutorialStop = 110.f;
// Seconds from the time-up banner to the game-over flow.
constexpr float kEndDelay = 1.f;
// The bonus label: where its copy starts on the panel, how high it rises and how fast.
constexpr eng::Vec3 kLabelStart{1.35f, 0.05f, -5.2f};
constexpr float kLabelTop = 0.52f;
constexpr float kLabelRise = 0.5f;

}  // namespace

std::string TimeCount::Format(float seconds) {
  // Whole seconds as a countdown shows them: a restored 37.5 reads 38 until its next tick.
  const float shown = std::max(0.f, std::ceil(seconds));
  return std::to_string(static_cast<long long>(shown));
}

std::string TimeCount::FormatBonus(int seconds) {
  // Printed rather than concatenated: GCC 12 at -O3 sees a false overlap in "+" + to_string.
  char text[16];
  std::snprintf(text, sizeof text, "+%d", seconds);
  return text;
}

void TimeCount::ShowTime() {
  if (txtTime) txtTime->text = Format(countTimeLeft);
  if (!sprRender) return;
  eng::Sprite* bar = sprRender.get();
  // The bar shrinks towards its left end, which stays where the scene put it.
  const float left = bar->gameObject->localPosition.x - bar->size.x / 2.f;
  const float width = std::clamp(kBarWidth * countTimeLeft / maxTime, 0.f, kBarWidth);
  bar->size = {width, kBarHeight};
  bar->gameObject->localPosition.x = left + width / 2.f;
}

bool TimeCount::IsTicking() const { return IsInvoking(kTick); }

void TimeCount::StartTicking(float first) {
  CancelInvoke(kTick);
  nextTickAt_ = eng::E().clock.time + first;
  InvokeRepeating(kTick, first, kInterval, [this] {
    nextTickAt_ += kInterval;
    StepTime();
  });
}

void TimeCount::SetActive(bool isActive, float seconds) {
  if (frame) frame->SetActive(isActive);
  if (txtTime) txtTime->text = Format(seconds);
  CancelInvoke();
  gameOverTimer_.Cancel();
  resumeOnReturn_ = false;
  expired_ = false;
  active_ = isActive;
  if (!isActive) return;
  countTimeLeft = maxTime;
  ShowTime();
  StartTicking(kFirstTick);
  countTimeLeft = seconds;
  ShowTime();
}

void TimeCount::StepTime() {
  if (countTimeLeft > 0) {
    // During the guide the clock stands at 110 and the items do not tick.
    if (Data::isTutorial && countTimeLeft <= kTutorialStop) return;
    countTimeLeft -= 1;
    ShowTime();
    if (Cells::instance) Cells::instance->CheckAddTime();
    return;
  }
  // While the game stands ended (the continue offer was taken and its video runs) the end
  // waits for the next tick after play resumes; a game-over flow stops the clock itself.
  if (Data::isGameOver) return;
  CancelInvoke(kTick);
  if (expired_) return;
  expired_ = true;
  Manager* m = Manager::instance.get();
  if (m) m->SetTxtEnd(true, false);
  Data::isPauseGame = true;
  if (m) m->ResetPositionBlocks();
  gameOverTimer_ = After(kEndDelay, [] {
    if (Manager::instance) Manager::instance->GameOverFunction();
  }, eng::TimeKind::Unscaled);
}

void TimeCount::PauseTime(bool isPause) {
  resumeOnReturn_ = false;
  if (isPause) {
    CancelInvoke(kTick);
    return;
  }
  // Only a clock that was started and has not run out ticks again (a panel closed before the
  // game has loaded, or after the time ran out, starts nothing).
  if (!active_ || expired_) return;
  StartTicking(kFirstTick);
}

void TimeCount::AddTime(int seconds) {
  auto add = [this, seconds] {
    if (Data::isGameOver) return;  // the game has ended: the bonus is dropped
    countTimeLeft = std::min(countTimeLeft + static_cast<float>(seconds), maxTime);
    ShowTime();
  };
  if (!addTime || !frame) {
    add();
    return;
  }
  eng::Object* label = eng::Instantiate(addTime->gameObject, frame.get());
  if (!label) {
    add();
    return;
  }
  label->localPosition = kLabelStart;
  label->SetActive(true);
  if (auto* text = label->GetComponent<eng::TextLabel>()) text->text = FormatBonus(seconds);
  eng::ObjRef ref(label);
  eng::tween::LocalMoveY(label, kLabelTop, kLabelRise).SetEase(eng::Ease::OutBounce).OnComplete([add, ref] {
    add();
    if (ref) eng::Destroy(ref.get());
  });
}

void TimeCount::OnApplicationPause(bool paused) {
  if (paused) {
    if (!IsTicking()) return;
    leftOfSecond_ = std::clamp(nextTickAt_ - eng::E().clock.time, 0.f, kFirstTick);
    CancelInvoke(kTick);
    resumeOnReturn_ = true;
    return;
  }
  if (!resumeOnReturn_) return;
  resumeOnReturn_ = false;
  if (active_ && !expired_) StartTicking(leftOfSecond_);
}
