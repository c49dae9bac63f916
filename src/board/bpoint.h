// Board coordinates: the (row, column, status) point and the states a cell can be in.
#pragma once

#include <cstdint>

// The state of one board cell. The numbers are written into saved games, so they never change.
enum class CellStatus : int32_t {
  IN_VISIBLE = 0,  // empty
  VISIBLE = 1,     // filled with a plain block
  STAR = 2,        // filled, carrying a star (Rotate Mode)
  BOMB = 3,        // filled, carrying a bomb (Bomb Mode)
  ROCKET = 4,      // reserved: nothing places rockets, but the number stays taken
  BONUS_TIME = 5,  // filled, carrying a bonus-time item (Game Time)
};

// One board position: x is the row (0 at the bottom), y the column (0 at the left), status a
// CellStatus number. The fields are public because every user reads and writes them directly.
struct BPoint {
  // Row i, counted from 0 at the bottom.
  int x = 0;
  // Column j, counted from 0 at the left.
  int y = 0;
  // A CellStatus number: 1 for a plain piece square, 2 for the square carrying a star.
  int status = 0;

  // The origin with status 0 (IN_VISIBLE).
  constexpr BPoint() = default;
  // Row x, column y, CellStatus number status.
  constexpr BPoint(int x_, int y_, int status_) : x(x_), y(y_), status(status_) {}
  // Two points are equal when row, column and status all match.
  constexpr bool operator==(const BPoint&) const = default;
};
