// The play scene's board until the board rules arrive: the mode's board and its cells,
// where a tap on a cell fills or empties it.
#pragma once

#include <vector>

#include "board/cell.h"
#include "engine/timer.h"

class BoardPreview : public eng::Behaviour, public eng::SingleInstance<BoardPreview> {
 public:
  eng::ObjRef cellTemplate;  // a disabled cell to copy
  eng::Sprite* boardSprite = nullptr;
  std::vector<std::vector<Cell*>> cells;  // [i][j]
  int taps = 0;

  void Awake() override;
  void Start() override;
  void Update() override;

  int FilledCount() const;
  // The world position of the first empty cell's centre, if the cells exist.
  bool FirstEmptyCell(int& i, int& j) const;

 private:
  void BuildCells();
};

// A short burst that grows and fades; the pool removes it.
class BurstEffect : public eng::Copyable<BurstEffect, eng::Behaviour> {
 public:
  void Start() override;
};

// Keeps the reference width (7.2 world units) visible on any portrait screen.
class FitCamera : public eng::Behaviour {
 public:
  void Update() override;
};
