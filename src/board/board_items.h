// What the board sees of the components above it: the items that sit on its cells (bombs,
// bonus-time items, stars), their pools, the score pop-up and the play controller. Bomb Mode,
// Game Time, Rotate Mode, the screens and the controller implement these (engine/single.h
// explains ports); until a pool exists the board places no item.
#pragma once

#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/single.h"

namespace port {

// One bomb on a filled cell of the Bomb Mode board, counting down once per drop.
class Bomb : public eng::Behaviour {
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

// The register of live bombs, in creation order; a later pool replaces an earlier one.
class PoolsBomb : public eng::Port<PoolsBomb, eng::Claimant, eng::Claim::Latest> {
 public:
  // Every live bomb, oldest first.
  std::vector<eng::CompRef<Bomb>> listBomb;
  // A new bomb, appended to listBomb; none without a pool.
  virtual Bomb* GetObjectForType() { return nullptr; }
  // Removes one bomb after time seconds of unscaled time (0: at once).
  virtual void PoolObject(Bomb* /*bomb*/, float /*time*/) {}
  // Destroys every bomb and empties listBomb.
  virtual void PoolObject() {}
  // Shakes the bomb on cell (i, j) while isShake (a dragged piece would clear it), else idles it.
  virtual void Effect(int /*i*/, int /*j*/, bool /*isShake*/) {}
};

// One bonus-time item on a filled cell of the Game Time board, counting down once a second.
class TimeAdd : public eng::Behaviour {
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

// The register of live bonus-time items, in creation order; a later pool replaces an earlier one.
class PoolAddTime : public eng::Port<PoolAddTime, eng::Claimant, eng::Claim::Latest> {
 public:
  // Every live item, oldest first.
  std::vector<eng::CompRef<TimeAdd>> listAddTime;
  // A new item, appended to listAddTime; none without a pool.
  virtual TimeAdd* GetObjectForType() { return nullptr; }
  // Delay 0 removes the item at once, adding nothing; a positive delay (seconds, unscaled)
  // starts its flight to the clock, which adds its Count.
  virtual void PoolObject(TimeAdd* /*item*/, float /*time*/) {}
  // Destroys every item and empties listAddTime.
  virtual void PoolObject() {}
  // Shakes the item on cell (i, j) while isShake (a dragged piece would clear it), else idles it.
  virtual void Effect(int /*i*/, int /*j*/, bool /*isShake*/) {}
};

// One star on a filled cell of the Rotate Mode board.
class StarController : public eng::Behaviour {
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

// The keeper of live stars, in creation order; a later pool replaces an earlier one.
class PoolsStar : public eng::Port<PoolsStar, eng::Claimant, eng::Claim::Latest> {
 public:
  // Every live star, oldest first (a star in flight stays listed until it arrives).
  std::vector<eng::CompRef<StarController>> pooledObjects;
  // A new star under the pool, appended to pooledObjects; none without a pool.
  virtual StarController* GetStar() { return nullptr; }
  // Shakes the star on cell (i, j) while isShake (a dragged piece would clear it), else idles it.
  virtual void Effect(int /*i*/, int /*j*/, bool /*isShake*/) {}
  // Shows or hides every star (the continue offer hides them while it is open).
  virtual void SetActive(bool isActive) {
    for (const eng::CompRef<StarController>& s : pooledObjects)
      if (s) s->gameObject->SetActive(isActive);
  }
  // Destroys every star, its animations stopped without completing, and empties the list
  // (game over).
  virtual void PoolObject() {}
};

// The pop-ups thrown up from the cleared lines.
class ScoreAndEffect : public eng::Port<ScoreAndEffect> {
 public:
  // Shows the pop-ups for row lines cleared at once at world point po, worth score points;
  // typeBlockID is the dropped piece's colour id. Without pop-ups nothing is shown.
  virtual void SetActive(int /*row*/, int /*typeBlockID*/, eng::Vec3 /*po*/, int /*score*/) {}
};

// The play controller, as the board reports to it.
class Manager : public eng::Port<Manager> {
 public:
  // Adds points to the game's score.
  virtual void SetScore(int /*points*/) {}
  // Runs the continue check after the board changed (dims, hints, continue offer or game over).
  virtual void CheckAbilitiContinue() {}
};

}  // namespace port
