// Rotate Mode's star: the item a star square leaves on its cell, its flight to the rotate
// button when the cell is cleared, and the pool that owns the stars.
#pragma once

#include <memory>

#include "board/board_items.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/single.h"
#include "engine/tween.h"

// One star on a filled cell. The board places it (Cells::CreateStar) and launches it when its
// cell is cleared; on arrival at the rotate button it adds one point to the button's load.
class StarController : public eng::Copyable<StarController, port::StarController> {
  ENG_KIND(StarController);
 public:
  // The world point the stars fly to: the rotate button.
  static constexpr eng::Vec3 TARGET{-2.9f, -3.9f, -2.f};

  // True while the hint animation runs.
  bool isShake = false;

  int IStar() const override { return iStar; }
  int JStar() const override { return jStar; }
  // Shows the star at local position (to the pool) on cell (i, j), growing to the mode's block
  // scale over 0.5 s.
  void SetTranform(eng::Vec3 position, int i, int j) override;
  // True when the star sits on row i, column j.
  bool CheckVisible(int i, int j) const { return iStar == i && jStar == j; }
  // The collection: a burst to one side and up, then the flight to the button (10 units a
  // second), the "star" sound, and one point of load. A star already in flight ignores it.
  void SetInvisible(float delta) override;
  // The hint: an endless spin, a full turn every 2 s (once, however often it is asked).
  void Shake();
  // Ends the hint at rest; nothing when no hint runs.
  void Idle();
  // The star has left its cell for the button.
  bool IsFlying() const { return flying_; }

 private:
  // On arrival: sound, removal, one point for the button.
  void Arrive();
  int iStar = 0;
  int jStar = 0;
  bool flying_ = false;
  eng::TweenRef spin_;
};

// Makes stars from its template, keeps them in creation order and removes them.
class PoolsStar : public eng::LatestInstance<PoolsStar, port::PoolsStar> {
  ENG_KIND(PoolsStar);
 public:
  // An inactive object carrying a StarController; stars are copies of it.
  eng::ObjRef starTemplate;

  // Starts with no stars.
  void Start() override { pooledObjects.clear(); }
  // A new star under the pool, named as the template, appended to pooledObjects.
  port::StarController* GetStar() override;
  // The first star resting on cell (i, j) shakes (isShake) or goes idle; stars in flight have
  // left their cells.
  void Effect(int i, int j, bool isShake) override;
  // Takes one star off the list and destroys it; nothing for null.
  void Destroy(port::StarController* star);
  // Destroys every star, its animations stopped without completing, and empties the list.
  void PoolObject() override;
};
