// One filled board cell as the saved game and the tutorial boards record it.
#pragma once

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
