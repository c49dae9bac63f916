// Game Time's bonus-time item: a clock on a filled cell counting down once a second, flying
// to the clock with its seconds when its cell is cleared; and the pool that keeps the items.
#pragma once

#include <memory>

#include "board/board_items.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/single.h"
#include "engine/sprite.h"

// One bonus-time item: a clock picture with a child label "+Count". The board places, ticks
// and restores it (Cells); its cell's state is BONUS_TIME while it sits there.
class TimeAdd : public eng::Copyable<TimeAdd, port::TimeAdd> {
  ENG_KIND(TimeAdd);
 public:
  // The world point the flight ends at: on the clock panel.
  static constexpr eng::Vec3 kFlyTarget{-1.4f, -2.9f, -5.0f};

  // The counter's label; a copy finds its own child label when it wakes.
  eng::TextLabel* txtCount = nullptr;
  // True while the hint animation runs.
  bool isShake = false;

  std::unique_ptr<eng::Component> Clone() const override;
  void Awake() override;

  int Count() const override { return count; }
  void Count(int value) override { count = value; }
  int IAddTime() const override { return iAddTime; }
  int JAddTime() const override { return jAddTime; }
  bool IsEat() const override { return isEat; }
  void IsEat(bool value) override { isEat = value; }
  bool CheckVisible(int i, int j) const override { return iAddTime == i && jAddTime == j; }
  // Shows the item at local position (to the pool) on cell (i, j), not eaten.
  void SetTranform(eng::Vec3 position, int i, int j) override;
  void SetCount(int count) override;
  void SetTxtCount() override;
  // The collection flight: up 0.5 over 0.5 s, a 0.2 s pause, then to the clock at 0.1 s per
  // unit; on arrival the clock gets Count seconds and the item is removed. Once per item.
  void Fly();
  // The hint: an endless rock of 30 degrees about z, 0.5 s each way.
  void Shake();
  // Ends the hint upright; nothing when no hint runs.
  void Idle();
  // The flight has begun.
  bool IsFlying() const { return isFlying; }

 private:
  void Arrive();
  int count = 0;
  int iAddTime = 0;
  int jAddTime = 0;
  bool isEat = false;
  bool isFlying = false;
};

// Makes bonus-time items from its template, keeps them in creation order and removes them.
class PoolAddTime : public eng::LatestInstance<PoolAddTime, port::PoolAddTime> {
 public:
  // An inactive object carrying a TimeAdd (and its label); items are copies of it.
  eng::ObjRef addTimeTemplate;

  // Starts with no items.
  void Start() override { listAddTime.clear(); }
  // A new item under the pool, appended to listAddTime (shown once the board places it).
  port::TimeAdd* GetObjectForType() override;
  // Time 0: takes the item off the list, plays "appear" and destroys it. A later time starts
  // its flight to the clock after that many seconds of real time; the flight ends with time 0.
  void PoolObject(port::TimeAdd* item, float time) override;
  // Destroys every item, silently, flying ones too, and empties the list.
  void PoolObject() override;
  // The first item still on cell (i, j) shakes (isShake) or goes idle.
  void Effect(int i, int j, bool isShake) override;
};
