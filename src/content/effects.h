// Small scene behaviours of our own: effect animations and board-picture fitting.
#pragma once

#include <vector>

#include "engine/render.h"
#include "engine/sprite.h"
#include "engine/timer.h"
#include "engine/ui.h"

// A short burst that grows and fades; the pool removes it.
class BurstEffect : public eng::Copyable<BurstEffect, eng::Behaviour> {
 public:
  void Start() override;
};

// A gentle endless pulse of scale and alpha (the only-move marker).
class PulseEffect : public eng::Copyable<PulseEffect, eng::Behaviour> {
 public:
  void Start() override;
};

// The new-best flash seen only on the cup: while the flash element sweeps (it draws nothing
// itself), shows over the cup the picture of the light at the flash's place.
class CupSheen : public eng::Behaviour {
 public:
  // The moving flash, and the picture laid over the cup.
  eng::CompRef<eng::RectTransform> flash;
  eng::CompRef<eng::Image> sheen;
  // The flash's path (its anchored positions) and the light's pictures along it, first to last.
  eng::Vec2 from, to;
  std::vector<eng::TexturePtr> frames;
  void Update() override;
};

// Shrinks a panel (its own object's scale) just enough that its top, top canvas units above
// the screen's centre, stays below the bar's lower edge on squat screens; never grows it.
class FitUnderBar : public eng::Behaviour {
  ENG_KIND(FitUnderBar);
 public:
  // A world point on the bar's lower edge; without one the panel keeps its size.
  eng::ObjRef barBottom;
  // How far the panel reaches above its centre, in canvas units, and the gap it keeps.
  float top = 500.f, gap = 12.f;
  void Update() override;
};

// Sizes and places the board picture on the cells of the current mode, in its frame whose
// resting world y is frameY.
class FitBoardPicture : public eng::Behaviour {
 public:
  eng::Sprite* sprite = nullptr;
  float frameY = 2.4f;
  void Start() override;
};
