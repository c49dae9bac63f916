// Bombs: the countdown label, the explosion, the hint bounce, and the pool that owns them.
#include "modes/bomb.h"

#include <algorithm>
#include <string>

#include "board/pools.h"
#include "engine/engine.h"
#include "engine/timer.h"
#include "engine/tween.h"
#include "services/sound_manager.h"

std::unique_ptr<eng::Component> Bomb::Clone() const {
  auto c = eng::Copyable<Bomb, port::Bomb>::Clone();
  // Awake searches for a label only while this pointer is null, so a copied pointer would leave
  // the new bomb writing its countdown on the template's label.
  static_cast<Bomb*>(c.get())->txtCount = nullptr;  // the template's label is not the copy's
  return c;
}

void Bomb::Awake() {
  if (!txtCount) txtCount = gameObject->GetComponentInChildren<eng::TextLabel>();
}

void Bomb::SetTranform(eng::Vec3 position, int i, int j) {
  gameObject->SetActive(true);
  gameObject->localPosition = position;
  iBomb = i;
  jBomb = j;
  isEat = false;
  // Shake and Idle both work from this stored position, so a bomb has to be placed before it is
  // shaken.
  localPos = gameObject->localPosition;
}

void Bomb::SetCount(int value) {
  count = value;
  SetTxtCount();
}

void Bomb::SetTxtCount() {
  if (txtCount) txtCount->text = std::to_string(count);
}

void Bomb::SetState(int state) {
  if (state != 2) return;
  if (txtCount) txtCount->gameObject->SetActive(false);
  if (Pools* pools = Pools::instance.get()) {
    if (eng::Object* fx = pools->GetObjectForType("Explosive")) {
      const eng::Vec3 p = gameObject->Position();
      fx->SetPosition({p.x, p.y, p.z - 0.1f});
      // The effect is a separate pooled object, so it can play out its 0.7 s after the bomb is
      // gone.
      pools->PoolObject(fx, 0.7f);
    }
  }
  // Destruction waits for the end of the frame, so this bomb may go with the others.
  port::PoolsBomb::Any().PoolObject();
}

void Bomb::Shake() {
  isShake = true;
  eng::Random& random = eng::E().random;
  const float h = random.Range(0.05f, 0.08f);
  const float d = random.Range(0.5f, 0.8f);
  // The target is absolute, measured from the rest height: at rest y 2 with h 0.06 the bomb swings
  // between 2 and 2.06. The loop has no end of its own; Idle stops it.
  eng::tween::LocalMoveY(gameObject, localPos.y + h, d).SetEase(eng::Ease::OutBounce).SetLoops(-1, eng::Loop::Yoyo);
}

void Bomb::Idle() {
  if (!isShake) return;
  // The endless tween must stop before the position is restored, or its next step would move the
  // bomb off the rest position again.
  eng::tween::Kill(gameObject);
  gameObject->localPosition = localPos;
  isShake = false;
}

port::Bomb* PoolsBomb::GetObjectForType() {
  if (!bombTemplate) return nullptr;
  eng::Object* copy = eng::Instantiate(bombTemplate.get(), gameObject);
  if (!copy) return nullptr;
  copy->name = bombTemplate->name;
  Bomb* bomb = copy->GetComponent<Bomb>();
  if (!bomb) {
    // A copy without a Bomb never enters listBomb, so nothing would remove it later.
    eng::Destroy(copy);
    return nullptr;
  }
  listBomb.emplace_back(bomb);
  return bomb;
}

void PoolsBomb::PoolObject(port::Bomb* bomb, float time) {
  if (!bomb) return;
  if (time > 0) {
    // The bomb may be destroyed during the wait, for instance by an explosion; the reference then
    // tests false and the delayed call does nothing.
    eng::CompRef<port::Bomb> ref(bomb);
    After(time, [this, ref] {
      if (ref) PoolObject(ref.get(), 0);
    }, eng::TimeKind::Unscaled);
    return;
  }
  // Entries whose bomb is already gone are dropped in the same pass.
  std::erase_if(listBomb, [bomb](const eng::CompRef<port::Bomb>& b) { return !b || b.get() == bomb; });
  SoundManager::PlaySound("boomEat", 1.f);
  eng::tween::KillAllOn(bomb->gameObject, true);
  eng::Destroy(bomb->gameObject);
}

void PoolsBomb::PoolObject() {
  for (const eng::CompRef<port::Bomb>& b : listBomb)
    if (b) eng::Destroy(b->gameObject);
  listBomb.clear();
}

void PoolsBomb::Effect(int i, int j, bool isShake) {
  for (const eng::CompRef<port::Bomb>& b : listBomb) {
    if (!b || !b->CheckVisible(i, j)) continue;
    if (auto* bomb = eng::As<Bomb>(b.get())) isShake ? bomb->Shake() : bomb->Idle();
    return;
  }
}
