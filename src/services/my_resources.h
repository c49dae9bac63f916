// The play scene's shared pictures: cell faces and board backgrounds.
#pragma once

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
  std::vector<eng::TexturePtr> endsName;  // titles of the end-of-game panel
};
