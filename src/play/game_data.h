// The saved-game record (board cells, tray pieces, score, mode counters) and its JSON text.
#pragma once

#include <optional>
#include <string>
#include <vector>

// One filled board cell of a saved game or tutorial board.
struct CellData {
  // Row, counted from 0 at the bottom.
  int i = 0;
  // Column, counted from 0 at the left.
  int j = 0;
  // The cell's look: the jewel type (0 to 5) of the piece that filled it.
  int idSprite = 0;
  // The cell's CellStatus number: 1 plain, 2 star, 3 bomb, 5 bonus time.
  int status = 0;
  // Bomb Mode: the counter of the bomb on this cell (drops), else 0.
  int count = 0;
  // Game Time: the bonus seconds of the bonus-time item on this cell, else 0.
  int addTime = 0;

  // An all-zero record (filled in by the reader).
  CellData() = default;
  // The fields in record order.
  CellData(int i_, int j_, int idSprite_, int status_, int count_, int addTime_)
      : i(i_), j(j_), idSprite(idSprite_), status(status_), count(count_), addTime(addTime_) {}
  bool operator==(const CellData&) const = default;
};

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
