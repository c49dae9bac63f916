// Cell states, faces and animations.
#include "board/cell.h"

#include "board/board_items.h"
#include "board/data.h"
#include "engine/engine.h"
#include "engine/tween.h"
#include "services/my_resources.h"
#include "board/pools.h"

// Keeps one square's stored state, face picture and object visibility in step. SetActive sets all
// of them together with the full flag, while the highlight pair ChangeSprite and ResetSprite swaps
// the face and passes shake or idle to the item pools, leaving the state alone. The game-over fade
// and the restart tint also change only the face. The restart tint keeps handles to its timer and
// tween, so that a later fill can stop it.
void Cell::Awake() {
  if (!sprFront) sprFront = gameObject->GetComponent<eng::Sprite>();
  if (!sprFront)
    if (eng::Object* f = gameObject->Find("Front")) sprFront = f->GetComponent<eng::Sprite>();
}

void Cell::Status(CellStatus value) {
  status = value;
  // The object's active flag decides, so SetActive has to fill a cell before an item state such as
  // STAR can be stored on it.
  if (!gameObject->ActiveSelf()) status = CellStatus::IN_VISIBLE;
}

void Cell::SetActive(bool isActive, int idSprite_, CellStatus status_) {
  if (isActive) {
    // The restart wave must not fade a cell that a piece has filled meanwhile.
    effectDelay_.Cancel();
    // Cancel stops a tint that is still waiting; one that has already begun needs its own kill.
    effectTint_.Kill();
  }
  if (isActive && MyResources::instance && sprFront) sprFront->picture = MyResources::instance->spriteNet;
  if (sprFront) sprFront->color = eng::Color::White();
  idSprite = idSprite_;
  status = status_;
  gameObject->SetActive(isActive);
  // Either input is enough to make the cell full: only isActive false together with IN_VISIBLE
  // gives a cell that counts as empty.
  isAbilityFull = (status != CellStatus::IN_VISIBLE) || isActive;
}

// The cell holds no reference to its item, so the pool for its state is asked by position; a plain
// or empty cell matches no branch.
void Cell::ItemEffect(int i, int j, bool isShake) {
  if (status == CellStatus::STAR) port::PoolsStar::Any().Effect(i, j, isShake);
  if (status == CellStatus::BOMB) port::PoolsBomb::Any().Effect(i, j, isShake);
  if (status == CellStatus::BONUS_TIME) port::PoolAddTime::Any().Effect(i, j, isShake);
}

void Cell::ChangeSprite(int /*idSprite*/, int i, int j) {
  if (MyResources::instance && sprFront) sprFront->picture = MyResources::instance->spriteEat;
  ItemEffect(i, j, true);
}

void Cell::ResetSprite(int i, int j) {
  ItemEffect(i, j, false);
  if (MyResources::instance && sprFront) sprFront->picture = MyResources::instance->spriteNet;
}

void Cell::EatEffect(int, float, int, int, bool) {
  if (!Pools::instance) return;
  eng::Object* effect = Pools::instance->GetObjectForType(Data::Is1010() ? "1010" : "88");
  if (!effect) return;
  const eng::Vec3 p = gameObject->Position();
  effect->SetPosition({p.x, p.y, -4});
  Pools::instance->PoolObject(effect, 1.5f);
}

void Cell::Clear(float delay) {
  if (PoolsBlockEnd::instance)
    if (BlockEndGame* under = PoolsBlockEnd::instance->GetObjectForType()) under->SetTranform(gameObject);
  After(delay, [this] {
    // Each cell draws its own duration, so cells of one row that start together finish at
    // different moments.
    if (sprFront) eng::tween::Fade(sprFront, 0.f, eng::E().random.Range(1.0f, 6.0f));
  }, eng::TimeKind::Unscaled);
}

void Cell::Clear() {
  if (sprFront) sprFront->color.a = 0;
}

void Cell::ChangeColor(eng::Color color) {
  if (sprFront) sprFront->color = color;
}

void Cell::Reset() {
  if (sprFront) eng::tween::ColorTo(sprFront, eng::Color::White(), 0.f);
  // The state itself is not changed here, so a board reset has to empty the cell before this call
  // for the flag to drop.
  isAbilityFull = status != CellStatus::IN_VISIBLE;
}

void Cell::Effect(eng::Color color, int index) {
  effectDelay_ = After(0.5f + 0.05f * static_cast<float>(index), [this, color] {
    if (sprFront) effectTint_ = eng::tween::ColorTo(sprFront, color, 0.1f);
  }, eng::TimeKind::Unscaled);
}

void Cell::SaveSprite() {
  eng::tween::ShakeRotation(gameObject, 1.5f, {0, 0, 10}, 10, 90).SetDelay(eng::E().random.Range(0.1f, 0.3f));
}
