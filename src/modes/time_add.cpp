// Bonus-time items: the counter label, the hint rock, the flight to the clock, and the pool.
#include "modes/time_add.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/engine.h"
#include "engine/timer.h"
#include "engine/tween.h"
#include "modes/time_count.h"
#include "services/sound_manager.h"

namespace {

constexpr float kRise = 0.5f;
constexpr float kRiseTime = 0.5f;
constexpr float kPause = 0.2f;
// Seconds of flight per world unit towards the clock.
constexpr float kSecondsPerUnit = 0.1f;
constexpr float kShakeAngle = 30.f;
constexpr float kShakeLeg = 0.5f;

}  // namespace

std::unique_ptr<eng::Component> TimeAdd::Clone() const {
  auto c = eng::Copyable<TimeAdd, port::TimeAdd>::Clone();
  static_cast<TimeAdd*>(c.get())->txtCount = nullptr;  // the template's label is not the copy's
  return c;
}

void TimeAdd::Awake() {
  if (!txtCount) txtCount = gameObject->GetComponentInChildren<eng::TextLabel>();
  // The board sets the counter before it shows the item, that is before the copy wakes.
  SetTxtCount();
}

void TimeAdd::SetTranform(eng::Vec3 position, int i, int j) {
  gameObject->SetActive(true);
  gameObject->localPosition = position;
  iAddTime = i;
  jAddTime = j;
  isEat = false;
}

void TimeAdd::SetCount(int value) {
  count = value;
  SetTxtCount();
}

void TimeAdd::SetTxtCount() {
  if (txtCount) txtCount->text = TimeCount::FormatBonus(count);
}

void TimeAdd::Fly() {
  // A second clear of the same cell (refilled while this item is on its way) starts nothing.
  if (isFlying) return;
  isFlying = true;
  Idle();
  eng::ObjRef self(gameObject);
  eng::tween::MoveY(gameObject, gameObject->Position().y + kRise, kRiseTime)
      .SetEase(eng::Ease::OutBounce)
      .OnComplete([this, self] {
        if (!self) return;
        // The scene is drawn flat: the way to the clock is measured in the picture, z being
        // only the drawing order.
        const eng::Vec3 at = gameObject->Position();
        const float distance = std::hypot(kFlyTarget.x - at.x, kFlyTarget.y - at.y);
        eng::tween::Move(gameObject, kFlyTarget, kSecondsPerUnit * distance)
            .SetDelay(kPause)
            .SetEase(eng::Ease::Linear)
            .OnComplete([this, self] {
              if (self) Arrive();
            });
      });
}

void TimeAdd::Arrive() {
  if (TimeCount* clock = TimeCount::instance.get()) clock->AddTime(count);
  eng::tween::KillAllOn(gameObject, false);
  port::PoolAddTime::Any().PoolObject(this, 0);
}

void TimeAdd::Shake() {
  if (isShake) return;  // one rock at a time: a second would fight the first
  isShake = true;
  eng::tween::LocalRotate(gameObject, {0, 0, kShakeAngle}, kShakeLeg, eng::RotateMode::Fast)
      .SetLoops(-1, eng::Loop::Yoyo);
}

void TimeAdd::Idle() {
  if (!isShake) return;
  eng::tween::Kill(gameObject);
  gameObject->localEuler = {0, 0, 0};
  isShake = false;
}

port::TimeAdd* PoolAddTime::GetObjectForType() {
  if (!addTimeTemplate) return nullptr;
  eng::Object* copy = eng::Instantiate(addTimeTemplate.get(), gameObject);
  if (!copy) return nullptr;
  copy->name = addTimeTemplate->name;
  TimeAdd* item = copy->GetComponent<TimeAdd>();
  if (!item) {
    eng::Destroy(copy);
    return nullptr;
  }
  listAddTime.emplace_back(item);
  return item;
}

void PoolAddTime::PoolObject(port::TimeAdd* item, float time) {
  if (!item) return;
  if (time > 0) {
    eng::CompRef<port::TimeAdd> ref(item);
    After(time, [ref] {
      if (auto* t = eng::As<TimeAdd>(ref.get())) t->Fly();
    }, eng::TimeKind::Unscaled);
    return;
  }
  std::erase_if(listAddTime, [item](const eng::CompRef<port::TimeAdd>& t) { return !t || t.get() == item; });
  SoundManager::PlaySound("appear", 1.f);
  eng::Destroy(item->gameObject);
}

void PoolAddTime::PoolObject() {
  for (const eng::CompRef<port::TimeAdd>& t : listAddTime)
    if (t) eng::Destroy(t->gameObject);
  listAddTime.clear();
}

void PoolAddTime::Effect(int i, int j, bool isShake) {
  for (const eng::CompRef<port::TimeAdd>& t : listAddTime) {
    // An eaten item has left its cell (it is on its way to the clock).
    if (!t || t->IsEat() || !t->CheckVisible(i, j)) continue;
    if (auto* item = eng::As<TimeAdd>(t.get())) isShake ? item->Shake() : item->Idle();
    return;
  }
}
