// Bomb Mode's bomb: a countdown on a filled cell, ticked once per drop, and its pool.
#pragma once

#include <memory>

#include "board/board_items.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/single.h"
#include "engine/sprite.h"

// One bomb: a sprite with a child label showing its countdown. The board places, ticks and
// restores it (Cells); it sits on a cell whose state is BOMB for as long as it lives.
class Bomb : public eng::Copyable<Bomb, port::Bomb> {
  ENG_KIND(Bomb);
 public:
  // The countdown's label; a copy finds its own child label when it wakes.
  eng::TextLabel* txtCount = nullptr;
  // True while the hint animation runs.
  bool isShake = false;
  // Where the bomb was placed (local to the pool), the rest position of Idle.
  eng::Vec3 localPos;

  std::unique_ptr<eng::Component> Clone() const override;
  void Awake() override;

  int Count() const override { return count; }
  void Count(int value) override { count = value; }
  int IBomb() const override { return iBomb; }
  int JBomb() const override { return jBomb; }
  bool IsEat() const override { return isEat; }
  void IsEat(bool value) override { isEat = value; }
  bool CheckVisible(int i, int j) const override { return iBomb == i && jBomb == j; }
  // Shows the bomb at local position (to the pool) on cell (i, j), armed.
  void SetTranform(eng::Vec3 position, int i, int j) override;
  void SetCount(int count) override;
  void SetTxtCount() override;
  // 2: the explosion (the label goes, the "Explosive" effect shows for 0.7 s and every bomb is
  // removed, this one too). Other states change nothing.
  void SetState(int state) override;
  // The hint: an endless small bounce up and down from the rest position.
  void Shake();
  // Ends the hint, back at the rest position; nothing when no hint runs.
  void Idle();

 private:
  int count = 0;
  int iBomb = 0;
  int jBomb = 0;
  bool isEat = false;
};

// Makes bombs from its template, keeps them in creation order and removes them.
class PoolsBomb : public eng::LatestInstance<PoolsBomb, port::PoolsBomb> {
 public:
  // An inactive object carrying a Bomb (and its label); bombs are copies of it.
  eng::ObjRef bombTemplate;

  // Starts with no bombs.
  void Start() override { listBomb.clear(); }
  // A new bomb under the pool, appended to listBomb (shown once the board places it).
  port::Bomb* GetObjectForType() override;
  // Time 0: takes the bomb off the list, plays "boomEat" and destroys it, its animations
  // completed first. Later times do the same after that many seconds of real time.
  void PoolObject(port::Bomb* bomb, float time) override;
  // Destroys every bomb, silently, and empties the list.
  void PoolObject() override;
  // The first bomb on cell (i, j) shakes (isShake) or goes idle.
  void Effect(int i, int j, bool isShake) override;
};
