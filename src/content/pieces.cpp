// The shape table of the 45 pieces and the builder of their templates.
#include "content/pieces.h"

#include <algorithm>
#include <string>

#include "board/data.h"
#include "engine/hit.h"
#include "engine/sprite.h"
#include "play/block.h"

namespace content::pieces {
namespace {

// Ids -> squares as (column, row), anchor first. Classic modes deal 0-13 (12 and 13 join at
// 3000 and 5000 points, 3 is their big piece); Block Sudoku deals 14-44 (33-38 and 39-43 are
// its two big tiers, 44 its special shape).
const std::array<std::vector<Offset>, COUNT> kShapes = {{
    // --- classic everyday
    {{0, 0}},                                                                  // 0 single
    {{0, 0}, {1, 0}},                                                          // 1 line 2, across
    {{0, 0}, {0, 1}},                                                          // 2 line 2, upright
    {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}},  // 3 square 3x3 (big)
    {{0, 0}, {1, 0}, {2, 0}},                                                  // 4 line 3, across
    {{0, 0}, {0, 1}, {0, 2}},                                                  // 5 line 3, upright
    {{0, 0}, {1, 0}, {2, 0}, {3, 0}},                                          // 6 line 4, across
    {{0, 0}, {0, 1}, {0, 2}, {0, 3}},                                          // 7 line 4, upright
    {{0, 0}, {1, 0}, {0, 1}, {1, 1}},                                          // 8 square 2x2
    {{0, 0}, {1, 0}, {0, 1}},                                                  // 9 small corner
    {{0, 0}, {1, 0}, {0, 1}, {0, 2}},                                          // 10 L
    {{1, 0}, {0, 0}, {1, 1}, {1, 2}},                                          // 11 J
    // --- classic, added with the score
    {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}},  // 12 line 5, across (from 3000)
    {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}},  // 13 line 5, upright (from 5000)
    // --- Sudoku everyday
    {{0, 0}},                                  // 14 single
    {{0, 0}, {1, 0}},                          // 15 line 2, across
    {{0, 0}, {0, 1}},                          // 16 line 2, upright
    {{0, 0}, {1, 0}, {2, 0}},                  // 17 line 3, across
    {{0, 0}, {0, 1}, {0, 2}},                  // 18 line 3, upright
    {{0, 0}, {1, 0}, {2, 0}, {3, 0}},          // 19 line 4, across
    {{0, 0}, {0, 1}, {0, 2}, {0, 3}},          // 20 line 4, upright
    {{0, 0}, {1, 0}, {0, 1}, {1, 1}},          // 21 square 2x2
    {{0, 0}, {1, 0}, {0, 1}},                  // 22 small corner, open top right
    {{1, 0}, {0, 0}, {1, 1}},                  // 23 small corner, open top left
    {{0, 1}, {0, 0}, {1, 1}},                  // 24 small corner, open bottom right
    {{1, 1}, {0, 1}, {1, 0}},                  // 25 small corner, open bottom left
    {{0, 0}, {1, 0}, {0, 1}, {0, 2}},          // 26 L
    {{1, 0}, {0, 0}, {1, 1}, {1, 2}},          // 27 J
    {{1, 0}, {0, 0}, {2, 0}, {1, 1}},          // 28 T, stem up
    {{1, 1}, {0, 1}, {2, 1}, {1, 0}},          // 29 T, stem down
    {{0, 0}, {1, 0}, {1, 1}, {2, 1}},          // 30 Z
    {{1, 0}, {2, 0}, {0, 1}, {1, 1}},          // 31 S
    {{0, 0}, {1, 0}, {2, 0}, {2, 1}},          // 32 L lying
    // --- Sudoku big, first tier
    {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}},          // 33 line 5, across
    {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}},          // 34 line 5, upright
    {{1, 1}, {0, 1}, {2, 1}, {1, 0}, {1, 2}},          // 35 plus
    {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}},  // 36 square 3x3
    {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}},          // 37 U
    {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}},          // 38 big corner, open top right
    // --- Sudoku big, second tier
    {{2, 2}, {1, 2}, {0, 2}, {2, 1}, {2, 0}},          // 39 big corner, open bottom left
    {{0, 0}, {1, 0}, {0, 1}, {0, 2}, {0, 3}},          // 40 long L
    {{1, 0}, {0, 0}, {1, 1}, {1, 2}, {1, 3}},          // 41 long J
    {{1, 2}, {0, 2}, {2, 2}, {1, 1}, {1, 0}},          // 42 big T
    {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}},  // 43 block 3x2
    // --- Sudoku special
    {{0, 0}, {0, 1}, {1, 1}, {1, 2}},  // 44 upright zigzag
}};

// Drawn size of a square in template units: a small gap to its neighbours on the 0.85 grid.
constexpr float kSquareSize = 0.8f;

}  // namespace

const std::vector<Offset>& Shape(int id) { return kShapes.at(static_cast<size_t>(id)); }

bool IsBig(int id, bool sudoku) { return sudoku ? (id >= 33 && id <= 43) : id == 3; }

std::vector<Block*> CreatePieceTemplates(eng::Object* parent, const PieceArt& art) {
  std::vector<Block*> out;
  out.reserve(COUNT);
  const float d = Data::DISTANCE_BLOCK_ROOT;
  for (int id = 0; id < COUNT; ++id) {
    const std::vector<Offset>& shape = Shape(id);
    // Inactive before anything is attached, so no creation step runs on a template.
    eng::Object* root = eng::CreateObject("Block" + std::to_string(id), parent);
    root->SetActive(false);
    root->tag = "Block";

    int minC = shape[0].first, maxC = minC, minR = shape[0].second, maxR = minR;
    for (auto [c, r] : shape) {
      minC = std::min(minC, c), maxC = std::max(maxC, c);
      minR = std::min(minR, r), maxR = std::max(maxR, r);
    }
    // Centred on the origin so the piece sits in the middle of its slot and of the finger's lift.
    const float cx = 0.5f * static_cast<float>(minC + maxC), cy = 0.5f * static_cast<float>(minR + maxR);

    Block* block = root->AddComponent<Block>();
    block->id = id;
    for (auto [c, r] : shape) {
      eng::Object* sq = eng::CreateObject("Square", root);
      sq->localPosition = {(static_cast<float>(c) - cx) * d, (static_cast<float>(r) - cy) * d, 0.f};
      auto* spr = sq->AddComponent<eng::Sprite>();
      spr->picture = art.face;
      spr->size = {kSquareSize, kSquareSize};
      block->trans.emplace_back(sq);
    }

    // The touch area: the shape's box on the template grid (squares end up at most that far
    // apart), widened to three cells so small pieces are easy to take from the tray; no wider,
    // so a line of five never reaches into the next slot at tray scale.
    auto* col = root->AddComponent<eng::Collider2D>();
    const float w = static_cast<float>(maxC - minC + 1), h = static_cast<float>(maxR - minR + 1);
    col->size = {std::max(w, 3.f) * d, std::max(h, 3.f) * d};

    if (id <= 13) {
      eng::Object* rot = eng::CreateObject("Rotate", root);
      rot->localPosition = {0.f, 0.f, -0.2f};
      rot->AddComponent<eng::Sprite>()->picture = art.rotateMarker;
      rot->SetActive(false);
      block->rotateObject = rot;

      eng::Object* star = eng::CreateObject("Star", root);
      star->localPosition = {0.f, 0.f, -0.1f};
      star->AddComponent<eng::Sprite>()->picture = art.starMarker;
      star->GetComponent<eng::Sprite>()->size = {0.8f, 0.8f};
      star->SetActive(false);
      block->starObject = star;
    }
    out.push_back(block);
  }
  return out;
}

}  // namespace content::pieces
