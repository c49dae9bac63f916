// The play scene's board: its N x N cells, the fill/clear/score rules, previews, hint markers,
// the items on cells, the continue clearing and the board-wide end and restart effects.
#pragma once

#include <optional>
#include <vector>

#include "board/bpoint.h"
#include "board/cell.h"
#include "engine/object.h"
#include "engine/single.h"
#include "board/cell_data.h"

class Cells : public eng::SingleInstance<Cells> {
 public:
  // The cells, indexed [i][j] (row, column); null entries until the cells are built.
  std::vector<std::vector<Cell*>> cells;
  // Each cell's own object, [i][j], cached once the cells exist (reads world positions).
  std::vector<std::vector<eng::Object*>> transformsCells;
  // A disabled object carrying an eng::Sprite face and a Cell; set by the scene.
  eng::ObjRef cellTemplate;
  // The only-move markers now shown.
  std::vector<eng::ObjRef> listUnique;

  // Registers this board, or destroys its object when another board lives.
  void Awake() override;
  // Starts the 1.0 s real-time timer that builds the cells.
  void Start() override;

  // --- rules

  // True when cell (i, j) is filled (any state but IN_VISIBLE); 0 <= i, j < N.
  bool IsActiveCell(int i, int j) const;
  // Fills or empties one cell; in Bomb Mode / Game Time emptying marks the item on it eaten,
  // in Rotate Mode a filled STAR cell gets a star.
  void SetActiveCell(bool isActive, int idSprite, CellStatus status, int i, int j);
  // SetActiveCell for every point of matrix, in order, with the point's status.
  void SetActiveCells(bool isActive, int idJewel, const std::vector<BPoint>& matrix);
  // Shows the clearing face on every line (and Sudoku square) the piece at matrix would complete.
  void CheckAbilitySpriteCells(const std::vector<BPoint>& matrix, int idSprite);
  // Withdraws the highlight of the piece's previous position; an empty matrix, or one whose
  // first point has status 0 (the piece was never over the board), is ignored.
  void ResetAbilitySpriteCells(const std::vector<BPoint>& matrix);
  // Flags every row, column (and Sudoku square) through matrix that is full, scores them
  // outside the tutorial and returns how many there were.
  int CheckFullCells(const std::vector<BPoint>& matrix, int idTypeBlock);
  // Points for count lines cleared at once (72, 216, 432, 864, 1440); plays the praise.
  int GetScore(int count);
  // Shows the score pop-up over the mean world position of matrix's cells that are flagged.
  void SetLabelScore(const std::vector<BPoint>& matrix, int count, int idTypeBlock);
  // Clears every flagged cell on the rows, columns (and Sudoku squares) through matrix.
  void EatCells(const std::vector<BPoint>& matrix, int idSprite);
  // Clears every filled cell; true when there was at least one. Always plays "erase".
  bool EatCells();
  // Empties one cell with its break effect and lets the item on it react.
  void EatCell(int i, int j);
  // The filled cells, row-major, with their bomb count or bonus seconds, for the saved game.
  std::vector<CellData> GetCellsData() const;
  // Empties the board at once and removes every bomb and bonus-time item.
  void ResetCells();

  // --- previews, markers, items and effects

  // Landing preview: a translucent shadow at scale x the board scale over each cell of matrix.
  void SetSuggests(float scale, const std::vector<BPoint>& matrix, int idSprite);
  // Marks the cells of the only remaining placement.
  void SetUnique(const std::vector<BPoint>& matrix);
  // Removes every only-move marker.
  void ResetUnique();
  // Puts a star item on the just-filled cell (i, j).
  void CreateStar(int i, int j);
  // The item on the just-cleared cell (i, j) reacts: a bomb goes, a bonus-time item flies to
  // the clock, a star flies to the rotate button.
  void SetActiveEffect(int i, int j);
  // A random acceptable cell (filled, VISIBLE or STAR): up to N x N independent uniform draws;
  // none when every draw missed.
  std::optional<BPoint> RandomCell() const;
  // Places a new bomb (count 10) on a random acceptable cell; false when none was found.
  bool SetActiveBomb();
  // Restores a bomb with count drops left on cell (i, j).
  void CreateBomb(int i, int j, int count);
  // Counts the live bombs down (newest first); true when one reached 0 on a filled cell and
  // exploded.
  bool CheckExplose();
  // Places up to max bonus-time items of 5 to 10 s on random acceptable cells.
  void SetActiveAddTime(int max);
  // Puts a bonus-time item worth time seconds on cell (i, j).
  void CreateAddTime(int i, int j, int time);
  // One second of the bonus-time items: each counts down; expired ones leave a plain cell.
  void CheckAddTime();
  // The continue: after 0.5 s shakes the filled cells of the 5 x 5 area at (xRandom, yRandom),
  // 1.5 s of real time later clears all 25 cells and runs the continue check again.
  void EatCellsSaveMe(int xRandom, int yRandom);
  // The game-over fade: row i's filled cells start fading 0.1 x i s after the call.
  void GameOverEffect();
  // The restart wave: every face fades out, from the bottom-right cell (0.5 s) to the top-left.
  void ResetEffect();

 private:
  void BuildCells();
  int N() const { return static_cast<int>(cells.size()); }
};
