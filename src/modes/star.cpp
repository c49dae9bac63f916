// Stars: placement on a cell, the hint spin, the collection flight to the rotate button, and
// the pool that owns them.
#include "modes/star.h"

#include <algorithm>
#include <cmath>

#include "board/data.h"
#include "engine/engine.h"
#include "engine/tween.h"
#include "play/ports.h"
#include "services/sound_manager.h"

namespace {

// The burst: sideways by this much, up by a rise drawn from [1, 2] (world units), in 0.7 s.
constexpr float kBurstSide = 0.8f;
constexpr float kBurstTime = 0.7f;
constexpr float kBurstScale = 1.4f;
// The pause at the top of the burst, the shrink back during the flight, and the flight speed.
constexpr float kPause = 0.1f;
constexpr float kShrinkTime = 0.2f;
constexpr float kFlightSpeed = 10.f;  // world units per second

}  // namespace

void StarController::SetTranform(eng::Vec3 position, int i, int j) {
  gameObject->SetActive(true);
  gameObject->localPosition = position;
  const float s = Data::scaleBlockTypeGame;
  eng::tween::Scale(gameObject, {s, s, s}, 0.5f).SetEase(eng::Ease::OutBack);
  iStar = i;
  jStar = j;
}

void StarController::SetInvisible(float /*delta*/) {
  // A second clear of the same cell concerns the star placed there since, not this one.
  if (flying_) return;
  flying_ = true;
  // The growth onto the cell or a hint spin may still run: the flight alone moves it now.
  eng::tween::Kill(gameObject);
  spin_ = eng::TweenRef();
  isShake = false;
  eng::Random& random = eng::E().random;
  const float side = random.Range(0, 1) == 0 ? -kBurstSide : kBurstSide;
  const float rise = random.Range(1.f, 2.f);
  const eng::Vec3 at = gameObject->Position();
  const eng::Vec3 burst{at.x + side, at.y + rise, TARGET.z};
  const eng::Vec3 d = TARGET - burst;
  const float flight = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) / kFlightSpeed;
  eng::tween::Scale(gameObject, kBurstScale, kBurstTime);
  eng::tween::Move(gameObject, burst, kBurstTime).SetEase(eng::Ease::OutQuad).OnComplete([this, flight] {
    eng::tween::Scale(gameObject, 1.f, kShrinkTime).SetDelay(kPause);
    eng::tween::Move(gameObject, TARGET, flight).SetDelay(kPause).SetEase(eng::Ease::OutQuad).OnComplete([this] {
      Arrive();
    });
  });
}

void StarController::Arrive() {
  SoundManager::PlaySound("star", 0.3f);
  eng::tween::KillAllOn(gameObject);
  if (auto* pool = eng::As<PoolsStar>(port::PoolsStar::instance.get())) {
    pool->Destroy(this);
  } else {
    eng::Destroy(gameObject);
  }
  port::ButtonRotate::Any().SetLoad(1);
}

void StarController::Shake() {
  if (isShake) return;  // a cell on both a full row and a full column is asked twice
  isShake = true;
  spin_ = eng::tween::LocalRotate(gameObject, {0.f, 0.f, -360.f}, 2.f, eng::RotateMode::Beyond360)
              .SetLoops(-1, eng::Loop::Restart);
}

void StarController::Idle() {
  if (!isShake) return;
  // Only the spin: the star's growth onto its cell may still be running and must end in full.
  spin_.Kill();
  spin_ = eng::TweenRef();
  gameObject->localEuler = {0.f, 0.f, 0.f};
  isShake = false;
}

port::StarController* PoolsStar::GetStar() {
  if (!starTemplate) return nullptr;
  eng::Object* copy = eng::Instantiate(starTemplate.get(), gameObject);
  if (!copy) return nullptr;
  copy->name = starTemplate->name;
  auto* star = copy->GetComponent<StarController>();
  if (!star) {
    eng::Destroy(copy);
    return nullptr;
  }
  pooledObjects.emplace_back(star);
  return star;
}

void PoolsStar::Effect(int i, int j, bool isShake) {
  for (const eng::CompRef<port::StarController>& s : pooledObjects) {
    auto* star = eng::As<StarController>(s.get());
    if (!star || star->IsFlying() || !star->CheckVisible(i, j)) continue;
    isShake ? star->Shake() : star->Idle();
    return;
  }
}

void PoolsStar::Destroy(port::StarController* star) {
  if (!star) return;
  std::erase_if(pooledObjects, [star](const eng::CompRef<port::StarController>& s) { return !s || s.get() == star; });
  eng::Destroy(star->gameObject);
}

void PoolsStar::PoolObject() {
  for (const eng::CompRef<port::StarController>& s : pooledObjects)
    if (s) {
      eng::tween::KillAllOn(s->gameObject);
      eng::Destroy(s->gameObject);
    }
  pooledObjects.clear();
}
