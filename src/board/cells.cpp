// The board's rules, previews, hint markers, cell items and board-wide effects.
#include "board/cells.h"

#include <algorithm>
#include <utility>

#include "board/board_items.h"
#include "board/data.h"
#include "engine/engine.h"
#include "engine/tween.h"
#include "board/pools.h"
#include "services/sound_manager.h"

namespace {

// The distinct rows (or columns) of matrix in order of first appearance.
std::vector<int> DistinctRows(const std::vector<BPoint>& matrix) {
  std::vector<int> rows;
  // A piece with several squares in one row must yield that row once, or a full row would be
  // counted and scored twice. The points (4, 2), (4, 3), (5, 3) give rows 4 and 5.
  for (const BPoint& p : matrix)
    if (std::find(rows.begin(), rows.end(), p.x) == rows.end()) rows.push_back(p.x);
  return rows;
}

std::vector<int> DistinctColumns(const std::vector<BPoint>& matrix) {
  std::vector<int> columns;
  for (const BPoint& p : matrix)
    if (std::find(columns.begin(), columns.end(), p.y) == columns.end()) columns.push_back(p.y);
  return columns;
}

// The lower-left cells of the 3 x 3 squares that matrix touches, in order of first appearance.
std::vector<std::pair<int, int>> DistinctSquares(const std::vector<BPoint>& matrix) {
  std::vector<std::pair<int, int>> anchors;
  for (const BPoint& p : matrix) {
    // Integer division drops the position inside the square: (7, 4) gives 3 * 2 = 6 and 3 * 1 = 3,
    // the square of rows 6 to 8 and columns 3 to 5.
    const std::pair<int, int> a{3 * (p.x / 3), 3 * (p.y / 3)};
    if (std::find(anchors.begin(), anchors.end(), a) == anchors.end()) anchors.push_back(a);
  }
  return anchors;
}

// Snapshots of the pools' lists: returning an item removes it from its list mid-walk.
template <class T>
std::vector<eng::CompRef<T>> Snapshot(const std::vector<eng::CompRef<T>>& list) {
  // The copy holds references, not items, so callers still test each entry before using it.
  return list;
}

constexpr float kEraseVolume = 0.6f;
// Seconds before a cleared bonus-time item starts its flight to the clock.
constexpr float kAddTimeFlyDelay = 0.1f;

}  // namespace

void Cells::Awake() {
  listUnique.clear();
}

void Cells::Start() {
  const int n = Data::MATRIX_N;
  // Until the timer fires the grid has its full size but holds nulls. N() already works then,
  // while the rule methods use the cells without a null check and have to wait.
  cells.assign(n, std::vector<Cell*>(n, nullptr));
  // Real time, so the cells exist on schedule even while the game runs slowed or paused;
  // the play controller's content timer starts after this one and relies on it.
  After(1.0f, [this] { BuildCells(); }, eng::TimeKind::Unscaled);
}

void Cells::BuildCells() {
  // The mode may have been chosen since the first frame.
  const int n = Data::MATRIX_N;
  // The new grid is filled aside and assigned in one step, so cells never holds a half-built
  // board.
  std::vector<std::vector<Cell*>> built(n, std::vector<Cell*>(n, nullptr));
  transformsCells.assign(n, std::vector<eng::Object*>(n, nullptr));
  if (!cellTemplate) {
    eng::Log("Cells: no cell template; the board has no cells");
    cells = built;
    return;
  }
  const float s = Data::scaleBlockTypeGame;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      eng::Object* o = eng::Instantiate(cellTemplate.get(), gameObject);
      o->localPosition = Data::MatrixToPos(i, j);
      o->localScale = {s, s, s};
      // The template is kept disabled, so the copy is woken once here (it finds its face)
      // and only then starts empty.
      Cell* c = o->GetComponent<Cell>();
      o->SetActive(true);
      built[i][j] = c;
      o->SetActive(false);
    }
  cells = built;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) transformsCells[i][j] = cells[i][j]->gameObject;
}

// ---------------------------------------------------------------- rules

bool Cells::IsActiveCell(int i, int j) const { return cells[i][j]->Status() != CellStatus::IN_VISIBLE; }

void Cells::SetActiveCell(bool isActive, int idSprite, CellStatus status, int i, int j) {
  cells[i][j]->SetActive(isActive, idSprite, status);
  // The item is only marked here, not removed. The mark makes the countdowns in CheckExplose and
  // CheckAddTime skip it; EatCell then hands it back through SetActiveEffect.
  if (Data::IsBomb() && !isActive)
    for (const eng::CompRef<port::Bomb>& b : port::PoolsBomb::Any().listBomb)
      if (b && b->CheckVisible(i, j)) b->IsEat(true);
  if (Data::IsTime() && !isActive)
    for (const eng::CompRef<port::TimeAdd>& t : port::PoolAddTime::Any().listAddTime)
      if (t && t->CheckVisible(i, j)) t->IsEat(true);
  // Has to follow the cell's SetActive, because CreateStar stores STAR through Cell::Status, which
  // turns it into IN_VISIBLE while the cell's object is inactive.
  if (Data::IsRotate() && isActive && status == CellStatus::STAR) CreateStar(i, j);
}

void Cells::SetActiveCells(bool isActive, int idJewel, const std::vector<BPoint>& matrix) {
  for (const BPoint& p : matrix) SetActiveCell(isActive, idJewel, static_cast<CellStatus>(p.status), p.x, p.y);
}

// Works on the full flags rather than the states. The piece's squares are raised first as if it
// were placed, so a line passes when filled cells and piece together cover it.
// ResetAbilitySpriteCells has to be called with the same matrix before the next position is tried,
// or the raised flags stay behind and later previews see cells that are not filled. Every point
// must lie on the board, as it is used as an index unchecked.
void Cells::CheckAbilitySpriteCells(const std::vector<BPoint>& matrix, int idSprite) {
  const int n = N();
  for (const BPoint& p : matrix) cells[p.x][p.y]->IsAbilityFull(true);
  for (int r : DistinctRows(matrix)) {
    bool full = true;
    for (int j = 0; j < n && full; ++j) full = cells[r][j]->IsAbilityFull();
    if (full)
      for (int j = 0; j < n; ++j) cells[r][j]->ChangeSprite(idSprite, r, j);
  }
  for (int c : DistinctColumns(matrix)) {
    bool full = true;
    for (int i = 0; i < n && full; ++i) full = cells[i][c]->IsAbilityFull();
    if (full)
      for (int i = 0; i < n; ++i) cells[i][c]->ChangeSprite(idSprite, i, c);
  }
  if (!Data::IsSudoku()) return;
  for (auto [a, b] : DistinctSquares(matrix)) {
    bool full = true;
    for (int u = 0; u < 3; ++u)
      for (int v = 0; v < 3; ++v) full = full && cells[a + u][b + v]->IsAbilityFull();
    if (full)
      for (int u = 0; u < 3; ++u)
        for (int v = 0; v < 3; ++v) cells[a + u][b + v]->ChangeSprite(idSprite, a + u, b + v);
  }
}

void Cells::ResetAbilitySpriteCells(const std::vector<BPoint>& matrix) {
  // A piece that has never been over the board holds no cells yet (status 0 marks an unset
  // point: a piece's squares are 1 or 2).
  if (matrix.empty() || matrix.front().status == static_cast<int>(CellStatus::IN_VISIBLE)) return;
  const int n = N();
  for (const BPoint& p : matrix) {
    Cell* c = cells[p.x][p.y];
    // The setter keeps a filled cell full, so lowering it restores the state-derived value.
    c->IsAbilityFull(false);
  }
  // Resets every line the piece touches, lit or not, so nothing has to remember which ones were
  // highlighted.
  for (int r : DistinctRows(matrix))
    for (int j = 0; j < n; ++j) cells[r][j]->ResetSprite(r, j);
  for (int c : DistinctColumns(matrix))
    for (int i = 0; i < n; ++i) cells[i][c]->ResetSprite(i, c);
  if (!Data::IsSudoku()) return;
  for (auto [a, b] : DistinctSquares(matrix))
    for (int u = 0; u < 3; ++u)
      for (int v = 0; v < 3; ++v) cells[a + u][b + v]->ResetSprite(a + u, b + v);
}

// Reads the real states, so the piece must already be filled in. It only flags cells; EatCells
// with the same matrix clears them afterwards. Flagging first matters where a full row crosses a
// full column: clearing the row at once would empty the shared cell, and the column would no
// longer count.
int Cells::CheckFullCells(const std::vector<BPoint>& matrix, int idTypeBlock) {
  const int n = N();
  int count = 0;
  for (int r : DistinctRows(matrix)) {
    bool full = true;
    for (int j = 0; j < n && full; ++j) full = IsActiveCell(r, j);
    if (!full) continue;
    ++count;
    for (int j = 0; j < n; ++j) cells[r][j]->IsAbilityEat(true);
  }
  for (int c : DistinctColumns(matrix)) {
    bool full = true;
    for (int i = 0; i < n && full; ++i) full = IsActiveCell(i, c);
    if (!full) continue;
    ++count;
    for (int i = 0; i < n; ++i) cells[i][c]->IsAbilityEat(true);
  }
  if (Data::IsSudoku())
    for (auto [a, b] : DistinctSquares(matrix)) {
      bool full = true;
      for (int u = 0; u < 3; ++u)
        for (int v = 0; v < 3; ++v) full = full && IsActiveCell(a + u, b + v);
      if (!full) continue;
      // Squares add to the same count as rows and columns: one row, one column and one square
      // completed by a single piece make 3, worth 432 points.
      ++count;
      for (int u = 0; u < 3; ++u)
        for (int v = 0; v < 3; ++v) cells[a + u][b + v]->IsAbilityEat(true);
    }
  if (count >= 1) {
    SoundManager::PlaySound("erase", kEraseVolume);
    if (!Data::isTutorial) {
      const int points = GetScore(count);
      port::Manager::Any().SetScore(points);
    }
    // Has to run while the flags are still up, since the label is centred on the piece's flagged
    // squares and EatCells lowers those flags.
    SetLabelScore(matrix, count, idTypeBlock);
  }
  return count;
}

// The points are 72 times 1, 3, 6, 12 and 20, so lines cleared together earn more than the same
// lines cleared singly: two at once give 216, two in turn 144. Calling this has an audible side
// effect from two lines up.
int Cells::GetScore(int count) {
  switch (count) {
    case 1:
      return 72;
    case 2:
      SoundManager::PlaySound("sound_good", kEraseVolume);
      return 216;
    case 3:
      SoundManager::PlaySound("sound_great", kEraseVolume);
      return 432;
    case 4:
      SoundManager::PlaySound("sound_amazing", kEraseVolume);
      return 864;
    // Takes five lines and more, but would also catch 0, so callers must have at least one full
    // line.
    default:
      SoundManager::PlaySound("sound_exilent", kEraseVolume);
      return 1440;
  }
}

void Cells::SetLabelScore(const std::vector<BPoint>& matrix, int count, int idTypeBlock) {
  float sumX = 0, sumY = 0;
  int k = 0;
  for (const BPoint& p : matrix) {
    // Only the piece's own squares inside a completed line count, so the label appears where the
    // piece landed and not at the middle of the line. Two such squares at x 1 and 2 put it at x
    // 1.5.
    if (!cells[p.x][p.y]->IsAbilityEat()) continue;
    const eng::Vec3 pos = transformsCells[p.x][p.y]->Position();
    sumX += pos.x;
    sumY += pos.y;
    ++k;
  }
  // With no flagged square there is no mean position, and the division below would be by zero.
  if (k < 1) return;
  // The praise sound belongs to the score as well, so it plays even with no pop-up to show.
  const int score = GetScore(count);
  port::ScoreAndEffect::Any().SetActive(count, idTypeBlock, {sumX / k, sumY / k, -3}, score);
}

void Cells::EatCells(const std::vector<BPoint>& matrix, int /*idSprite*/) {
  const int n = N();
  // Points sharing a row or column walk it again, and crossing lines share a cell, yet each
  // flagged cell is cleared once: EatCell lowers the flag, so later walks pass it by.
  for (const BPoint& p : matrix) {
    for (int j = 0; j < n; ++j)
      if (cells[p.x][j]->IsAbilityEat()) EatCell(p.x, j);
    for (int i = 0; i < n; ++i)
      if (cells[i][p.y]->IsAbilityEat()) EatCell(i, p.y);
  }
  if (Data::IsSudoku())
    for (auto [a, b] : DistinctSquares(matrix))
      for (int u = 0; u < 3; ++u)
        for (int v = 0; v < 3; ++v)
          if (cells[a + u][b + v]->IsAbilityEat()) EatCell(a + u, b + v);
  SoundManager::PlaySound("erase", kEraseVolume);
}

bool Cells::EatCells() {
  const int n = N();
  bool any = false;
  // Goes by the stored state and ignores the eat flags, so no CheckFullCells call is needed
  // beforehand.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (IsActiveCell(i, j)) {
        EatCell(i, j);
        any = true;
      }
  SoundManager::PlaySound("erase", kEraseVolume);
  return any;
}

void Cells::EatCell(int i, int j) {
  // Also accepts a cell that is already empty. EatCellsSaveMe relies on this when it clears its
  // whole area, so the break effect is requested for empty squares too.
  SetActiveCell(false, 0, CellStatus::IN_VISIBLE, i, j);
  Cell* c = cells[i][j];
  c->IsAbilityFull(c->Status() != CellStatus::IN_VISIBLE);
  c->IsAbilityEat(false);
  c->EatEffect(c->IdSprite(), 0, i, j, false);
  // Finds the item by row and column, not by the cell's state, which is IN_VISIBLE by this point.
  SetActiveEffect(i, j);
}

std::vector<CellData> Cells::GetCellsData() const {
  const int n = N();
  std::vector<CellData> list;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      // Empty cells get no record, so an empty board gives an empty list.
      if (!IsActiveCell(i, j)) continue;
      int count = 0, addTime = 0;
      // The last item on the cell in list order wins, as the saved game has room for one.
      if (Data::IsBomb())
        for (const eng::CompRef<port::Bomb>& b : port::PoolsBomb::Any().listBomb)
          if (b && b->CheckVisible(i, j)) count = b->Count();
      if (Data::IsTime())
        for (const eng::CompRef<port::TimeAdd>& t : port::PoolAddTime::Any().listAddTime)
          if (t && t->CheckVisible(i, j)) addTime = t->Count();
      const Cell* c = cells[i][j];
      list.emplace_back(i, j, c->IdSprite(), static_cast<int>(c->Status()), count, addTime);
    }
  return list;
}

void Cells::ResetCells() {
  const int n = N();
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      // Emptying comes first because Reset derives the full flag from the state stored here.
      SetActiveCell(false, 0, CellStatus::IN_VISIBLE, i, j);
      cells[i][j]->Reset();
      cells[i][j]->Clear();
    }
  port::PoolsBomb::Any().PoolObject();
  port::PoolAddTime::Any().PoolObject();
}

// ---------------------------------------------------------------- previews, markers, items and effects

void Cells::SetSuggests(float scale, const std::vector<BPoint>& matrix, int idSprite) {
  if (Data::isPauseGame || !PoolsCellShadown::instance) return;
  for (const BPoint& p : matrix) {
    CellShadown* shadow = PoolsCellShadown::instance->GetObjectForType("CellShadown", false, true, true);
    // When the pool has nothing to give, only this square goes without a shadow; the others are
    // still tried.
    if (!shadow) continue;
    // An alpha of 111 out of 255 makes the shadow about 44 percent opaque.
    shadow->SetSprite(idSprite, eng::Color::Bytes(255, 255, 255, 111));
    shadow->SetTranform(scale, transformsCells[p.x][p.y]->Position());
  }
}

// Markers add up: a second call without ResetUnique in between puts another set on top of the
// first.
void Cells::SetUnique(const std::vector<BPoint>& matrix) {
  if (!Pools::instance) return;
  const float s = Data::scaleBlockTypeGame;
  for (const BPoint& p : matrix) {
    eng::Object* marker = Pools::instance->GetObjectForType("Suggest");
    if (!marker) continue;
    const eng::Vec3 pos = transformsCells[p.x][p.y]->Position();
    marker->SetPosition({pos.x, pos.y, pos.z - 0.05f});
    marker->SetParent(gameObject, true);
    // Set after the parent, because a local scale is relative to the parent the marker ends up
    // under.
    marker->localScale = {s, s, s};
    listUnique.emplace_back(marker);
  }
}

void Cells::ResetUnique() {
  if (Pools::instance)
    for (eng::ObjRef& marker : listUnique)
      if (marker) Pools::instance->PoolObject(marker.get(), 0);
  listUnique.clear();
}

void Cells::CreateStar(int i, int j) {
  cells[i][j]->Status(CellStatus::STAR);
  port::StarController* star = port::PoolsStar::Any().GetStar();
  // The cell is already STAR here and remains so even when the pool has no star object to show.
  if (!star) return;
  const eng::Vec3 local = transformsCells[i][j]->localPosition;
  star->SetTranform({local.x, local.y, local.z - 0.3f}, i, j);
}

void Cells::SetActiveEffect(int i, int j) {
  if (Data::IsBomb())
    for (const eng::CompRef<port::Bomb>& b : Snapshot(port::PoolsBomb::Any().listBomb))
      if (b && b->CheckVisible(i, j)) port::PoolsBomb::Any().PoolObject(b.get(), 0);
  if (Data::IsTime())
    for (const eng::CompRef<port::TimeAdd>& t : Snapshot(port::PoolAddTime::Any().listAddTime))
      if (t && t->CheckVisible(i, j)) port::PoolAddTime::Any().PoolObject(t.get(), kAddTimeFlyDelay);
  if (Data::IsRotate())
    for (const eng::CompRef<port::StarController>& s : Snapshot(port::PoolsStar::Any().pooledObjects))
      if (s && s->IStar() == i && s->JStar() == j) s->SetInvisible(0);
}

std::optional<BPoint> Cells::RandomCell() const {
  const int n = N();
  eng::Random& random = eng::E().random;
  // The draws are independent, so the same cell can come up twice and an acceptable one can be
  // missed. With a single acceptable cell among 81, all 81 draws miss it about 37 percent of the
  // time; callers must handle an empty result even on a board that has filled cells.
  for (int draw = 0; draw < n * n; ++draw) {
    const int i = random.Range(0, n - 1);
    const int j = random.Range(0, n - 1);
    const CellStatus st = cells[i][j]->Status();
    // Refusing BOMB and BONUS_TIME keeps a second such item from being put on a cell that already
    // has one.
    if (st == CellStatus::VISIBLE || st == CellStatus::STAR) return BPoint(i, j, static_cast<int>(st));
  }
  return std::nullopt;
}

bool Cells::SetActiveBomb() {
  // Without a bomb pool there is nothing to place, so the cell is left as it is.
  if (!port::PoolsBomb::instance) return false;
  const std::optional<BPoint> choice = RandomCell();
  if (!choice) return false;
  const int i = choice->x, j = choice->y;
  cells[i][j]->Status(CellStatus::BOMB);
  // An alpha of 200 out of 255 leaves the face about 78 percent opaque; the next SetActive on this
  // cell paints it white again.
  cells[i][j]->ChangeColor(eng::Color::Bytes(255, 255, 255, 200));
  if (port::Bomb* bomb = port::PoolsBomb::instance->GetObjectForType()) {
    const eng::Vec3 local = transformsCells[i][j]->localPosition;
    bomb->SetTranform({local.x, local.y, local.z + 0.3f}, i, j);
    bomb->SetCount(10);
    bomb->SetState(0);
  }
  // True means that a cell was chosen and marked as BOMB, even when the pool gave no bomb object
  // for it.
  return true;
}

// Unlike SetActiveBomb, this leaves the cell's state and colour alone, so whoever restores a board
// has to fill the cell as BOMB separately.
void Cells::CreateBomb(int i, int j, int count) {
  port::Bomb* bomb = port::PoolsBomb::Any().GetObjectForType();
  if (!bomb) return;
  const eng::Vec3 local = transformsCells[i][j]->localPosition;
  bomb->SetTranform({local.x, local.y, local.z + 0.3f}, i, j);
  bomb->SetCount(count);
  // A bomb restored with 4 drops left goes straight to state 1; with 8 left it keeps the state in
  // which the pool handed it over.
  if (count <= 5) bomb->SetState(1);
}

bool Cells::CheckExplose() {
  const std::vector<eng::CompRef<port::Bomb>> bombs = Snapshot(port::PoolsBomb::Any().listBomb);
  for (auto it = bombs.rbegin(); it != bombs.rend(); ++it) {
    port::Bomb* bomb = it->get();
    if (!bomb || bomb->IsEat()) continue;
    bomb->Count(bomb->Count() - 1);
    bomb->SetTxtCount();
    // The first explosion ends the walk, so older bombs are not counted down on that call: with an
    // older bomb at 3 and a newer one at 1, the newer reaches 0 and the older stays at 3. A bomb
    // at 0 whose cell is empty does not explode.
    if (bomb->Count() <= 0 && IsActiveCell(bomb->IBomb(), bomb->JBomb())) {
      bomb->SetState(2);
      return true;
    }
  }
  return false;
}

void Cells::SetActiveAddTime(int max) {
  if (!port::PoolAddTime::instance) return;
  for (int k = 0; k < max; ++k) {
    const std::optional<BPoint> choice = RandomCell();
    // A failed search costs only this item and the next round draws afresh, so fewer than max
    // items may be placed.
    if (!choice) continue;
    CreateAddTime(choice->x, choice->y, eng::E().random.Range(5, 10));
  }
}

void Cells::CreateAddTime(int i, int j, int time) {
  if (!port::PoolAddTime::instance) return;
  // Marked before the item is fetched, so RandomCell cannot pick this cell again for the next
  // item, even if the pool has none to give.
  cells[i][j]->Status(CellStatus::BONUS_TIME);
  cells[i][j]->ChangeColor(eng::Color::Bytes(255, 255, 255, 200));
  port::TimeAdd* item = port::PoolAddTime::instance->GetObjectForType();
  if (!item) return;
  item->SetCount(time);
  const eng::Vec3 local = transformsCells[i][j]->localPosition;
  item->SetTranform({local.x, local.y, local.z + 0.3f}, i, j);
}

void Cells::CheckAddTime() {
  // Walks the list as it was at the tick: an item expiring here leaves the live list, and
  // the one after it must still be counted down.
  for (const eng::CompRef<port::TimeAdd>& ref : Snapshot(port::PoolAddTime::Any().listAddTime)) {
    port::TimeAdd* item = ref.get();
    if (!item || item->IsEat()) continue;
    // In the tutorial an item stops at 5: a count of 6 still drops to 5, and the next tick returns
    // here. The return ends the whole tick, so items later in the list are not counted down
    // either.
    if (Data::isTutorial && item->Count() < 6) return;
    item->Count(item->Count() - 1);
    item->SetTxtCount();
    if (item->Count() > 0) continue;
    Cell* c = cells[item->IAddTime()][item->JAddTime()];
    // The cell stays filled and only loses its item; as VISIBLE it can be drawn by RandomCell
    // again.
    c->Status(CellStatus::VISIBLE);
    c->ChangeColor(eng::Color::White());
    port::PoolAddTime::Any().PoolObject(item, 0);
  }
}

// Both arguments are the lowest row and column of the area and must be between 0 and N - 5, since
// the loops index five rows and columns unchecked. On a 9 x 9 board that means 0 to 4.
void Cells::EatCellsSaveMe(int xRandom, int yRandom) {
  After(0.5f, [this, xRandom, yRandom] {
    for (int i = xRandom; i < xRandom + 5; ++i)
      for (int j = yRandom; j < yRandom + 5; ++j)
        if (IsActiveCell(i, j)) cells[i][j]->SaveSprite();
    After(1.5f, [this, xRandom, yRandom] {
      SoundManager::PlaySound("erase", kEraseVolume);
      for (int i = xRandom; i < xRandom + 5; ++i)
        for (int j = yRandom; j < yRandom + 5; ++j) {
          // SaveSprite's shake lasts 1.5 s after a delay of 0.1 to 0.3 s, so at normal speed it
          // would end 1.6 to 1.8 s after it was requested, later than this 1.5 s timer. It has to
          // be stopped before the cell is cleared.
          eng::tween::KillAllOn(transformsCells[i][j], true);
          EatCell(i, j);
          // The cell's object is used again for the next fill, so any tilt left by the stopped
          // shake would show on the new block.
          transformsCells[i][j]->localEuler = {0, 0, 0};
        }
      // Runs once after both loops, so the check sees the whole area already empty.
      port::Manager::Any().CheckAbilitiContinue();
    }, eng::TimeKind::Unscaled);
  });
}

void Cells::GameOverEffect() {
  const int n = N();
  for (int i = 0; i < n; ++i) {
    // The cells of a row share one delay: at 0.1 s per row, row 0 starts at once and row 8 after
    // 0.8 s. Only the faces fade; the cells keep their filled state until something such as
    // ResetCells empties them.
    const float d = Data::DISTANCE_EFFECT * static_cast<float>(i);
    for (int j = 0; j < n; ++j)
      if (IsActiveCell(i, j)) cells[i][j]->Clear(d);
  }
}

void Cells::ResetEffect() {
  const int n = N();
  // The index counts steps from the bottom-right corner, so cells on the same diagonal fade
  // together. With n = 9, cell (0, 8) gets 0 and cell (8, 0) gets 8 + 8 = 16, which starts after
  // 0.5 + 0.05 * 16 = 1.3 s.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) cells[i][j]->Effect(eng::Color::Clear(), i + (n - 1 - j));
}
