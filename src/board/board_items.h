// What the board needs from the items that sit on its cells (bombs, bonus-time items, stars),
// from their pools and from the score pop-up; the real components implement these later.
#pragma once

#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/timer.h"

// One bomb on a filled cell of the Bomb Mode board, counting down once per drop.
class BombItem : public eng::Behaviour {
 public:
  // Remaining countdown, in drops.
  virtual int Count() const = 0;
  virtual void Count(int value) = 0;
  // Board row of the bomb's cell.
  virtual int IBomb() const = 0;
  // Board column of the bomb's cell.
  virtual int JBomb() const = 0;
  // True once the bomb's cell has been cleared; such a bomb no longer counts down.
  virtual bool IsEat() const = 0;
  virtual void IsEat(bool value) = 0;
  // True when the bomb sits on row i, column j (whether shown or not).
  virtual bool CheckVisible(int i, int j) const = 0;
  // Enables the bomb at local position (board units) on cell (i, j) and arms it.
  virtual void SetTranform(eng::Vec3 position, int i, int j) = 0;
  // Sets the countdown to count drops and shows it.
  virtual void SetCount(int count) = 0;
  // Shows the current countdown after the board changed it.
  virtual void SetTxtCount() = 0;
  // 2 explodes the bomb; 0 (new) and 1 (restored with 5 or less) change nothing visible.
  virtual void SetState(int state) = 0;
};

// The register of live bombs, in creation order.
class BombPool : public eng::Behaviour {
 public:
  // The bomb pool of the current play scene; null until Bomb Mode's pool exists.
  static inline eng::CompRef<BombPool> instance;
  // Every live bomb, oldest first.
  std::vector<eng::CompRef<BombItem>> listBomb;
  // A new bomb, appended to listBomb.
  virtual BombItem* GetObjectForType() = 0;
  // Removes one bomb after time seconds of unscaled time (0: at once).
  virtual void PoolObject(BombItem* bomb, float time) = 0;
  // Destroys every bomb and empties listBomb.
  virtual void PoolObject() = 0;
};

// One bonus-time item on a filled cell of the Game Time board, counting down once a second.
class AddTimeItem : public eng::Behaviour {
 public:
  // Seconds until the item expires, and the seconds it adds when collected.
  virtual int Count() const = 0;
  virtual void Count(int value) = 0;
  // Board row of the item's cell.
  virtual int IAddTime() const = 0;
  // Board column of the item's cell.
  virtual int JAddTime() const = 0;
  // True once the item's cell has been cleared; it no longer counts down.
  virtual bool IsEat() const = 0;
  virtual void IsEat(bool value) = 0;
  // True when the item sits on row i, column j.
  virtual bool CheckVisible(int i, int j) const = 0;
  // Enables the item at local position (board units) on cell (i, j).
  virtual void SetTranform(eng::Vec3 position, int i, int j) = 0;
  // Sets the counter to count seconds and shows it.
  virtual void SetCount(int count) = 0;
  // Shows the current counter after the board changed it.
  virtual void SetTxtCount() = 0;
};

// The register of live bonus-time items, in creation order.
class AddTimePool : public eng::Behaviour {
 public:
  // The bonus-time pool of the current play scene; null until Game Time's pool exists.
  static inline eng::CompRef<AddTimePool> instance;
  // Every live item, oldest first.
  std::vector<eng::CompRef<AddTimeItem>> listAddTime;
  // A new item, appended to listAddTime.
  virtual AddTimeItem* GetObjectForType() = 0;
  // Delay 0 removes the item at once, adding nothing; a positive delay (seconds, unscaled)
  // starts its flight to the clock, which adds its Count.
  virtual void PoolObject(AddTimeItem* item, float time) = 0;
  // Destroys every item and empties listAddTime.
  virtual void PoolObject() = 0;
};

// One star on a filled cell of the Rotate Mode board.
class StarItem : public eng::Behaviour {
 public:
  // Board row of the star's cell.
  virtual int IStar() const = 0;
  // Board column of the star's cell.
  virtual int JStar() const = 0;
  // Places the star at local position (board units) on cell (i, j).
  virtual void SetTranform(eng::Vec3 position, int i, int j) = 0;
  // Starts the flight to the rotate button, which it charges on arrival; delta is unused.
  virtual void SetInvisible(float delta) = 0;
};

// The keeper of live stars, in creation order.
class StarPool : public eng::Behaviour {
 public:
  // The star pool of the current play scene; null until Rotate Mode's pool exists.
  static inline eng::CompRef<StarPool> instance;
  // Every live star, oldest first.
  std::vector<eng::CompRef<StarItem>> pooledObjects;
  // A new star under the pool, appended to pooledObjects.
  virtual StarItem* GetStar() = 0;
};

// The pop-ups thrown up from the cleared lines.
class ScorePopup : public eng::Behaviour {
 public:
  // The score pop-up of the current play scene; null until it exists.
  static inline eng::CompRef<ScorePopup> instance;
  // Shows the pop-ups for row lines cleared at once at world point po, worth score points;
  // typeBlockID is the dropped piece's colour id.
  virtual void SetActive(int row, int typeBlockID, eng::Vec3 po, int score) = 0;
};
