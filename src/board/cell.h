// One board square: its state, its face, its completion highlight and its small animations.
#pragma once

#include "board/bpoint.h"
#include "engine/math.h"
#include "engine/sprite.h"
#include "engine/timer.h"
#include "engine/tween.h"

class Cell : public eng::Copyable<Cell, eng::Behaviour> {
  ENG_KIND(Cell);
 public:
  // The visible face; found on the cell's object or its child "Front" when not set.
  eng::Sprite* sprFront = nullptr;

  void Awake() override;
  // A copy finds its own face when it wakes (the template's face is not the copy's).
  std::unique_ptr<eng::Component> Clone() const override {
    auto c = eng::Copyable<Cell, eng::Behaviour>::Clone();
    static_cast<Cell*>(c.get())->sprFront = nullptr;
    return c;
  }

  CellStatus Status() const { return status; }
  // Stores value, but an empty (disabled) cell stays IN_VISIBLE.
  void Status(CellStatus value);
  bool IsAbilityEat() const { return isAbilityEat; }
  void IsAbilityEat(bool v) { isAbilityEat = v; }
  int IdSprite() const { return idSprite; }
  void IdSprite(int v) { idSprite = v; }
  bool IsAbilityFull() const { return isAbilityFull; }
  // A filled cell always counts as full.
  void IsAbilityFull(bool value) { isAbilityFull = (status != CellStatus::IN_VISIBLE) || value; }

  // Fills (isActive) or empties the cell; the status is stored as given.
  void SetActive(bool isActive, int idSprite, CellStatus status);
  bool IsStar() const { return status == CellStatus::STAR; }
  bool IsBomb() const { return status == CellStatus::BOMB; }
  bool IsAddTime() const { return status == CellStatus::BONUS_TIME; }
  // Completion highlight on: the clearing face, and the item on the cell starts shaking.
  void ChangeSprite(int idSprite, int i, int j);
  // Completion highlight off: the item goes idle, the normal face returns.
  void ResetSprite(int i, int j);
  // The break effect of a cleared cell, removed after 1.5 s.
  void EatEffect(int idSprite, float delta, int i, int j, bool isReset);
  // The game-over fade: an underlay under the cell, then after delay seconds of real time
  // the face fades out over 1 to 6 s.
  void Clear(float delay);
  // Makes the face fully transparent at once.
  void Clear();
  void ChangeColor(eng::Color color);
  // Back to an opaque white face; the full flag follows the state again.
  void Reset();
  // After 0.5 + 0.05 * index seconds of real time, tints the face to color over 0.1 s. Filling
  // the cell first ends it: a filled cell keeps its face.
  void Effect(eng::Color color, int index);
  // The warning shake of the continue.
  void SaveSprite();

 private:
  void ItemEffect(int i, int j, bool isShake);
  CellStatus status = CellStatus::IN_VISIBLE;
  bool isAbilityEat = false;
  int idSprite = 0;
  bool isAbilityFull = false;
  // The pending or running tint of Effect.
  eng::TimerRef effectDelay_;
  eng::TweenRef effectTint_;
};
