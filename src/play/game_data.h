// The saved-game record (board cells, tray pieces, score, mode counters) and its JSON text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "board/cell_data.h"

// One tray piece of a saved game or tutorial board.
struct BlockData {
  // Piece id: index into the piece catalogue (0 to 44).
  int id = 0;
  // Tray slot 0 to 2.
  int idPosInBot = 0;
  // Index of the square carrying the rotate-mode star, -1 for none.
  int idParentStar = -1;
  // The piece's jewel type 0 to 5.
  int idTypeJewel = 0;

  // A piece with no star (filled in by the reader).
  BlockData() = default;
  // The fields in record order.
  BlockData(int id_, int idPosInBot_, int idParentStar_, int idTypeJewel_)
      : id(id_), idPosInBot(idPosInBot_), idParentStar(idParentStar_), idTypeJewel(idTypeJewel_) {}
  bool operator==(const BlockData&) const = default;
};

// A game in progress as stored under the mode's saved-game key; also the tutorial board format.
struct GameData {
  // The nested spelling (GameData::CellData) names the same records.
  using CellData = ::CellData;
  using BlockData = ::BlockData;

  // Score of the game, in points.
  int score = 0;
  // Rotate Mode: rotation charges left.
  int countRotate = 0;
  // Rotate Mode: star load of the rotate button (0 to 5); 0 in the other modes.
  int countLoad = 0;
  // Bomb Mode: drops since the last bomb appeared.
  int countStep = 0;
  // Game Time: seconds left on the clock; 0 in the other modes.
  float countTimeLeft = 0.f;
  // The continue offer has been used up in this game.
  bool isSaveMe = false;
  // The filled cells, row by row from row 0, each row from column 0.
  std::vector<CellData> cells;
  // The tray pieces in tray-list order.
  std::vector<BlockData> blocks;

  bool operator==(const GameData&) const = default;
};

// The record as pretty-printed JSON: members in field order, one per line, four-space indents.
std::string ToJson(const GameData& data);

// Reads a record written in any JSON layout. Members that are missing keep their defaults.
// None, with a one-line reason in *why (when not null), when the text is not JSON, is not an
// object, or a member has the wrong kind (an int member that is not an integer within 32 bits,
// a flag that is not true/false, a list that is not an array of objects).
std::optional<GameData> FromJson(const std::string& text, std::string* why = nullptr);
