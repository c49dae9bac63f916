// The piece catalogue: the 45 piece shapes and the inactive templates built from them.
#pragma once

#include <array>
#include <utility>
#include <vector>

#include "engine/object.h"
#include "engine/render.h"

class Block;

namespace content::pieces {

// Number of piece templates; ids run from 0 to COUNT - 1.
inline constexpr int COUNT = 45;

// One square of a shape as (column, row) steps of one cell; row grows upwards. The first
// square of a shape is its anchor (child 0 of the template).
using Offset = std::pair<int, int>;

// The squares of piece id (0 to COUNT - 1), anchor first.
const std::vector<Offset>& Shape(int id);

// Whether id is dealt as a big piece: id 3 in the classic modes, 33 to 43 in Block Sudoku.
bool IsBig(int id, bool sudoku);

// Pictures the templates use. Markers are built only for the ids the rotate mode deals
// (0 to 13); a null picture leaves that marker undrawn.
struct PieceArt {
  // The block face of every square.
  eng::TexturePtr face;
  // The spinning marker shown while the rotate button is armed.
  eng::TexturePtr rotateMarker;
  // The star a rotate-mode piece can carry.
  eng::TexturePtr starMarker;
};

// Creates the COUNT templates as inactive children of parent, in id order, and returns their
// Block components. Each is tagged "Block", carries a box collider around its shape for the
// touch query, and has one square child per cell of its shape (child 0 the anchor) on the
// Data::DISTANCE_BLOCK_ROOT grid, centred on the template's origin.
std::vector<Block*> CreatePieceTemplates(eng::Object* parent, const PieceArt& art);

}  // namespace content::pieces
