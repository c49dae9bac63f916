// The play scene's shared pictures: cell faces and board backgrounds.
#pragma once

#include <functional>
#include <vector>

#include "engine/render.h"
#include "engine/single.h"

class MyResources : public eng::SingleInstance<MyResources> {
 public:
  eng::TexturePtr spriteNet;   // a filled cell, a piece's square
  eng::TexturePtr spriteEat;   // a cell the dragged piece would clear
  eng::TexturePtr board88;     // the 8x8 board (Classic, Game Time, Bomb, Rotate)
  eng::TexturePtr board99;     // the 9x9 Sudoku board
  eng::TexturePtr board1010;   // the 10x10 board
  // Gives a board not held above (read back from the cache folder, or drawn).
  std::function<eng::TexturePtr(int side)> loadBoard;
  // The board of a side of 8, 9 or 10 cells: the one held, else the one loadBoard gives.
  eng::TexturePtr Board(int side) const {
    const eng::TexturePtr& held = side == 10 ? board1010 : side == 9 ? board99 : board88;
    return held || !loadBoard ? held : loadBoard(side);
  }
  std::vector<eng::TexturePtr> endsName;  // titles of the end-of-game panel
};
