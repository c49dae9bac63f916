// Small scene behaviours of our own: effect animations and board-picture fitting.
#pragma once

#include "engine/sprite.h"
#include "engine/timer.h"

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

// Sizes and places the board picture on the cells of the current mode, in its frame whose
// resting world y is frameY.
class FitBoardPicture : public eng::Behaviour {
 public:
  eng::Sprite* sprite = nullptr;
  float frameY = 2.4f;
  void Start() override;
};
