// Rotate Mode's button: its charges, the star load that earns them, and the arming of the tray.
#pragma once

#include "engine/object.h"
#include "engine/single.h"
#include "engine/sprite.h"
#include "engine/tween.h"
#include "play/ports.h"

// The rotate button of the play scene. Stars collected from cleared lines load it; six make a
// charge (at most nine are kept). Pressing it with a charge lets the player turn the tray's
// pieces; the first turn of that arming uses the charge.
class ButtonRotate : public eng::SingleInstance<ButtonRotate, port::ButtonRotate> {
 public:
  // Star points that make one charge.
  static constexpr int COUNT_STAR_TO_ONE = 6;
  // The most charges kept.
  static constexpr int MAX_COUNT_ROTATE = 9;

  // The number of charges, as decimal digits.
  eng::CompRef<eng::TextLabel> txtCountRotate;
  // Points collected toward the next charge, 0 to 5 between calls.
  int curentLoad = 0;
  // The symbol that spins while a charge is available.
  eng::ObjRef yinyangAnimation;
  // The load gauge: 1 wide, its drawn height curentLoad / 6 of 1 (in its parent's units), its
  // bottom edge staying where the full gauge's is.
  eng::CompRef<eng::Sprite> yinyangLoad;

  // Empty gauge; a new scene holds no charge and no spent arming until a saved game says so.
  void Start() override;

  // The finger went down on the button: with a charge, scale 1.1; otherwise nothing.
  void Down() override;
  // The finger lifted: with a charge, scale 1 and the tray pieces become turnable.
  void Up() override;
  // Data::countRotate += delta, kept within 0 to 9; the label and the spin follow.
  void SetCountRotate(int delta) override;
  // Spins the symbol endlessly (a full turn a second), or stops it at rest.
  void SetViewCountRotate(bool isEnable);
  // Draws the gauge per points of 6 high (clamped to empty and full).
  void CreatePoints(int per);
  // Adds per points; at six a charge is earned (points beyond six are lost) and the gauge stays
  // full for one second of real time.
  void SetLoad(int per) override;
  // No charges, no load, no spin, no spent arming.
  void ResetRotate() override;
  // Restores charges and load from a saved game (charges kept within 0 to 9, load 0 to 5).
  void SetData(int countRotate, int countLoad) override;
  // The load toward the next charge, for saving.
  int GetCountLoad() const override { return curentLoad; }

 private:
  // Shows Data::countRotate on the label.
  void ShowCount();
  eng::TweenRef spin_;
  // Local y of the gauge's centre when full; its bottom edge is 0.5 below.
  float gaugeCentre_ = 0.f;
  bool gaugeKnown_ = false;
};
