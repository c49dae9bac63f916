// Piece behaviour: creation from a template, board mapping, previews, touch phases, rotation.
#include "play/block.h"

#include <algorithm>
#include <cmath>

#include "board/cells.h"
#include "board/data.h"
#include "engine/engine.h"
#include "engine/tween.h"
#include "play/ports.h"
#include "play/manager.h"
#include "play/tutorial.h"
#include "services/my_resources.h"
#include "board/pools.h"
#include "services/sound_manager.h"

namespace {

// Duration of the pick-up and fly-back tweens, in seconds.
constexpr float kMoveTime = 0.1f;
// Distance the finger must travel before a tap on an armed piece becomes a drag (world units).
constexpr float kTapSlop = 0.5f;

const eng::Color kBright = eng::Color::Bytes(255, 255, 255, 255);
const eng::Color kDim = eng::Color::Bytes(120, 120, 120, 255);

// Rounding absorbs float noise in positions: 0.998 cells becomes 1, where a plain cast would give
// 0.
int Nearest(float v) { return static_cast<int>(std::nearbyint(v)); }  // halves to even


// These lookups can yield null when the singleton does not exist, so callers test the result
// before using it.
Cells* Board() { return Cells::instance.get(); }
PoolsCellShadown* Shadows() { return PoolsCellShadown::instance.get(); }
Manager* Ctrl() { return Manager::instance.get(); }

}  // namespace

// The member-wise copy still refers to the template's objects. RemapReferences redirects trans and
// the two markers; the raw pointers mTranform and sprsBlockFront are refreshed by Awake.
std::unique_ptr<eng::Component> Block::Clone() const { return std::make_unique<Block>(*this); }

void Block::RemapReferences(const eng::RefMap& map) {
  for (eng::ObjRef& t : trans) t = map.Find(t);
  rotateObject = map.Find(rotateObject);
  starObject = map.Find(starObject);
}

void Block::Awake() {
  // Templates are laid out on the 0.85 grid; at piece scale 1 the squares must be exactly one
  // board cell apart in the current mode.
  const float spread = Data::DISTANCE_CELL / Data::DISTANCE_BLOCK_ROOT;
  sprsBlockFront.clear();
  for (eng::ObjRef& t : trans) {
    sprsBlockFront.push_back(t->GetComponent<eng::Sprite>());
    // Spreading has to come before SetMatrix, which divides the distances between squares by
    // DISTANCE_CELL.
    t->localPosition = t->localPosition * spread;
  }
  // SetMatrix reads the scale through mTranform, so the pointer must be set before that call.
  mTranform = gameObject;
  bPointFirstCurent = BPoint(0, 0, 0);
  bPointFirst = BPoint(0, 0, 0);
  matrixLocal.assign(trans.size(), BPoint(0, 0, 1));
  SetMatrix();
  idParentStar = -1;
  zRotation = 0;
}

void Block::Start() {
  isEffectMove = false;
  matrixWorld.assign(trans.size(), BPoint());
  ScaleChild(0.9f);
}

void Block::SetMatrix() {
  if (trans.empty()) return;
  // One cell's width at the piece's present scale. Dividing by it gives the same offsets whether
  // the piece is small in the tray or enlarged in the hand.
  const float unit = mTranform->localScale.x * Data::DISTANCE_CELL;
  const eng::Vec3 p0 = trans[0]->Position();
  matrixLocal.resize(trans.size());
  for (size_t k = 0; k < trans.size(); ++k) {
    const eng::Vec3 p = trans[k]->Position();
    // Rows come from y and columns from x. A square one unit above and two units right of the
    // anchor gets (1, 2). World positions include the rotation, so an offset of (0, 1) becomes (1,
    // 0) after a 90 degree counterclockwise turn.
    matrixLocal[k] = BPoint(Nearest((p.y - p0.y) / unit), Nearest((p.x - p0.x) / unit), 1);
  }
}

BPoint Block::LocalToWorld(int countLocalMatrix, int iFirstWorldMatrix, int jFirstWorldMatrix) const {
  const BPoint& o = matrixLocal[static_cast<size_t>(countLocalMatrix)];
  // With the anchor at (3, 4), an offset of (1, -1) gives cell (4, 3). Nothing is clamped here, so
  // callers can still detect a square hanging off the board.
  return BPoint(iFirstWorldMatrix + o.x, jFirstWorldMatrix + o.y, countLocalMatrix == idParentStar ? 2 : 1);
}

std::vector<BPoint> Block::GetMatrixWorld(int i, int j) const {
  std::vector<BPoint> out;
  out.reserve(matrixLocal.size());
  for (size_t k = 0; k < matrixLocal.size(); ++k) out.push_back(LocalToWorld(static_cast<int>(k), i, j));
  return out;
}

bool Block::CheckAbilitiInMatrixChild(int k, int i, int j) const {
  const BPoint p = LocalToWorld(k, i, j);
  const int n = Data::MATRIX_N;
  // The range test must precede IsActiveCell so that the board is not asked about a cell outside
  // its N by N grid. The last valid index is n - 1.
  if (p.x < 0 || p.y < 0 || p.x >= n || p.y >= n) return false;
  Cells* board = Board();
  return board && !board->IsActiveCell(p.x, p.y);
}

bool Block::CheckAbilitiInMatrixBlock(int i, int j) const {
  // Outside the tutorial one blocked or outlying square refuses the whole piece.
  if (!Data::isTutorial) {
    for (size_t k = 0; k < matrixLocal.size(); ++k)
      if (!CheckAbilitiInMatrixChild(static_cast<int>(k), i, j)) return false;
    return true;
  }
  // Each tutorial step accepts its piece at one prepared cell only.
  return tutorial::AcceptsDropAt(i, j);
}

void Block::SetTransform(eng::Vec3 pos, eng::Vec3 scale) {
  if (isEffectMove) {
    mTranform->SetPosition(pos);
    mTranform->localScale = scale;
    return;
  }
  // Completion sets isEffectMove, so a later call takes the immediate branch above until Down or
  // Up clears the flag. The callback captures this, which is why Drop kills the tweens before
  // destroying the piece.
  eng::tween::Move(mTranform, pos, kMoveTime).OnComplete([this] { isEffectMove = true; });
  eng::tween::Scale(mTranform, scale, kMoveTime);
}

void Block::SetTransform(float posX, eng::Vec3 scale) {
  mTranform->localPosition = {posX, 0.24f, -3.f};
  mTranform->localScale = scale;
}

void Block::ScaleChild(float scale) {
  const float s = scale * Data::scaleBlockTypeGame;
  for (eng::ObjRef& t : trans)
    if (t) t->localScale = {s, s, s};
}

void Block::SetSprites() {
  if (!MyResources::instance) return;
  for (eng::Sprite* s : sprsBlockFront)
    if (s) s->picture = MyResources::instance->spriteNet;
}

void Block::SetColors(bool isVisible_) {
  // While the rotate tutorial explains its items every piece is shown dimmed.
  if (tutorial::DimsEveryPiece()) isVisible_ = false;
  isVisible = isVisible_;
  for (eng::Sprite* s : sprsBlockFront)
    if (s) s->color = isVisible ? kBright : kDim;
}

void Block::SetStar(bool enable) {
  if (!starObject) return;
  starObject->SetActive(enable);
  if (!enable || trans.empty()) return;
  const int r = eng::E().random.Range(1, 99);
  // The remainder keeps the index within the piece: a draw of 50 with 4 squares picks square 2.
  idParentStar = r % static_cast<int>(trans.size());
  // Parenting the star to the square makes it follow the piece's moves and turns; LocalToWorld
  // then reports status 2 for that square.
  starObject->SetParent(trans[static_cast<size_t>(idParentStar)].get(), false);
  starObject->localPosition = {0.f, 0.f, -0.1f};
}

void Block::SetStar(int idParentStar_) {
  if (!starObject) {
    idParentStar = -1;
    return;
  }
  // A square the piece does not have (a damaged saved game) means no star.
  if (idParentStar_ < -1 || idParentStar_ >= static_cast<int>(trans.size())) idParentStar_ = -1;
  idParentStar = idParentStar_;
  // This test must come before trans is indexed below, since -1 would convert to a huge size_t.
  if (idParentStar == -1) {
    starObject->SetActive(false);
    return;
  }
  starObject->SetActive(true);
  starObject->SetParent(trans[static_cast<size_t>(idParentStar)].get(), false);
  starObject->localPosition = {0.f, 0.f, -0.1f};
}

void Block::SetMove() {
  if (trans.empty()) return;
  bPointFirst = Data::PosToMatrix(trans[0]->Position());
  // Drag calls this for every finger movement, so the board and previews are touched only when the
  // anchor enters another cell.
  if (bPointFirst.x == bPointFirstCurent.x && bPointFirst.y == bPointFirstCurent.y) return;
  Cells* board = Board();
  // A piece moved before its first frame has no cells yet.
  matrixWorld.resize(trans.size());
  // The old preview is reset while matrixWorld still holds the cells it covered; the loop below
  // overwrites them.
  if (board) board->ResetAbilitySpriteCells(matrixWorld);
  if (PoolsCellShadown* p = Shadows()) p->ResetSuggest();
  bPointFirstCurent = bPointFirst;
  const int last = Data::MATRIX_N - 1;
  for (size_t k = 0; k < trans.size(); ++k) {
    BPoint c = LocalToWorld(static_cast<int>(k), bPointFirst.x, bPointFirst.y);
    // Clamping keeps matrixWorld usable as board indices even when the piece hangs over the edge:
    // row -1 becomes 0. Clamped cells may coincide, so whether the piece fits is judged from the
    // unclamped anchor below.
    c.x = std::clamp(c.x, 0, last);
    c.y = std::clamp(c.y, 0, last);
    matrixWorld[k] = c;
  }
  if (board && CheckAbilitiInMatrixBlock(bPointFirst.x, bPointFirst.y)) {
    board->SetSuggests(0.9f, matrixWorld, idSprite);
    board->CheckAbilitySpriteCells(matrixWorld, idSprite);
  }
}

float Block::SlotX() const {
  // An out-of-range slot is pulled to the nearest one, so 7 reads slot 2 rather than past the
  // array.
  const size_t s = static_cast<size_t>(std::clamp(idPosInBot, 0, 2));
  return Data::POS_BLOCK_BOT[s];
}

bool Block::RotateMarkerShown() const { return rotateObject && rotateObject->ActiveSelf(); }

bool Block::StillOverPreview() const {
  // A piece that moved without mapping itself (the flight of a tap on an armed piece turning
  // into a drag) would otherwise land on cells nobody was shown.
  if (trans.empty()) return false;
  // bPointFirst is written by SetMove, so it stands for the cell last mapped, while now is taken
  // from the piece's live position.
  const BPoint now = Data::PosToMatrix(trans[0]->Position());
  return now.x == bPointFirst.x && now.y == bPointFirst.y;
}

void Block::BackToTray(float z) {
  const float s = Data::SCALE_BOT;
  // Whether this flies or jumps depends on isEffectMove: SetTransform animates while it is false
  // and places the piece at once when it is true.
  SetTransform(eng::Vec3{SlotX(), posY, z}, eng::Vec3{s, s, s});
  if (PoolsCellShadown* p = Shadows()) p->PoolObjectChild();
}

void Block::Down(eng::Vec2 touch) {
  // Learnt before the pause check, because BackToTray needs the height even when the touch is
  // turned away.
  if (posY == 0) posY = mTranform->Position().y;
  const bool armed = RotateMarkerShown();
  // A turn still running must land exactly before the next tap can turn it again.
  eng::tween::Kill(mTranform, armed);
  // Cleared for each touch so that Drag waits for the new pick-up tween, and so that a drag from
  // an earlier touch cannot allow a drop now.
  isEffectMove = false;
  isDragged = false;
  if (Data::isPauseGame) {
    BackToTray(-2.f);
    return;
  }
  if (Data::isTutorial)
    if (Manager* m = Ctrl()) m->SetGuilHand(false);
  if (!armed) {
    eng::tween::Scale(mTranform, Data::SCALE_MOVE, kMoveTime);
    // The piece is held LIFT above the finger: a touch at y = 1 sends it to y = 3.6. Drag starts
    // moving it directly once this tween completes.
    eng::tween::Move(mTranform, {touch.x, touch.y + Block::LIFT, mTranform->Position().z}, kMoveTime).OnComplete([this] {
      isEffectMove = true;
    });
    ScaleChild(0.82f);
    SetMove();
  } else {
    // With the marker shown the gesture is still undecided, so only its starting point is stored.
    // Drag turns it into a pick-up after enough travel; otherwise Up treats it as a tap.
    touchDown = {touch.x, touch.y, 0.f};
  }
}

void Block::Drag(eng::Vec2 touch) {
  if (!tutorial::AllowsDrag()) return;
  if (Data::isPauseGame) {
    BackToTray(-2.f);
    return;
  }
  if (!RotateMarkerShown()) {
    if (!isEffectMove) return;  // the pick-up tween is still running
    mTranform->SetPosition({touch.x, touch.y + Block::LIFT, -5.f});
    // SetMove reads the anchor's world position, so it must follow SetPosition. Setting isDragged
    // afterwards records that the preview matches a piece which really followed the finger.
    SetMove();
    isDragged = true;
    return;
  }
  const float dx = touch.x - touchDown.x, dy = touch.y - touchDown.y, dz = touchDown.z;
  // Offsets of 0.3 and 0.3 travel about 0.42 and remain a tap; 0.4 and 0.4 travel about 0.57 and
  // start the pick-up. The flight does not set isDragged, so it alone never qualifies the piece
  // for a drop.
  if (std::sqrt(dx * dx + dy * dy + dz * dz) > kTapSlop && !isEffectMove) {
    eng::tween::Scale(mTranform, Data::SCALE_MOVE, kMoveTime);
    eng::tween::Move(mTranform, {touch.x, touch.y + Block::LIFT, mTranform->Position().z}, kMoveTime).OnComplete([this] {
      isEffectMove = true;
    });
    if (Manager* m = Ctrl()) m->RotateBlocks(false);
  }
}

void Block::Up() {
  if (Data::isPauseGame) {
    isEffectMove = false;
    BackToTray(-2.f);
    return;
  }
  Manager* m = Ctrl();
  if (RotateMarkerShown()) {
    if (Data::isTutorial && Data::IsRotate()) {
      if (Data::countHelpRotate == tutorial::kRotateDropTurned && m) m->SetGuilHand(true);
      // During the rotate tutorial a tap turns the piece only at the kRotateTurn step; at other
      // steps Up ends here.
      if (Data::countHelpRotate != tutorial::kRotateTurn) return;
      // The step advances before Rotate starts, because the turn's completion callback checks for
      // kRotateDropTurned.
      Data::countHelpRotate = tutorial::kRotateDropTurned;
      if (m) m->SetGuilHand(true);
    }
    Rotate();
    // One arming of the rotate button costs one charge however many taps follow.
    if (!Data::isSubRotate) {
      port::ButtonRotate::Any().SetCountRotate(-1);
      Data::isSubRotate = true;
    }
  } else if (isDragged && StillOverPreview() && CheckAbilitiInMatrixBlock(bPointFirst.x, bPointFirst.y)) {
    // Drop destroys the piece's object, so Up returns at once instead of going on to rescale the
    // squares.
    Drop();
    return;
  } else {
    isEffectMove = false;
    if (Data::isTutorial && m) m->SetGuilHand(true);
    SoundManager::PlaySound("move_bad", 0.8f);
    const float s = Data::SCALE_BOT;
    SetTransform(eng::Vec3{SlotX(), posY, -4.f}, eng::Vec3{s, s, s});
    // Reapplies the tint for the stored fit result, which also lets the tutorial's dimming take
    // effect again.
    SetColors(isVisible);
    // With no rotation charges left, turning can no longer make a piece fit, so the manager is
    // asked to check whether play can continue.
    if (Data::IsRotate() && Data::countRotate <= 0 && m) m->CheckAbilitiContinue();
  }
  ScaleChild(0.9f);
}

void Block::Drop() {
  Cells* board = Board();
  Manager* m = Ctrl();
  SoundManager::PlaySound("dropblock", 0.8f);
  if (PoolsCellShadown* p = Shadows()) p->ResetSuggest();
  if (board) board->ResetUnique();
  if (!Data::isTutorial && m) m->SetScore(static_cast<int>(trans.size()));
  if (board) {
    // The cells are filled before CheckFullCells runs, so the squares just placed count towards
    // full lines. matrixWorld is the preview's mapping, which Up has confirmed is still current.
    board->SetActiveCells(true, idSprite, matrixWorld);
    const int n = board->CheckFullCells(matrixWorld, idSprite);
    if (n > 0) {
      board->EatCells(matrixWorld, idSprite);
    } else if (!Data::isGameOver && m) {
      m->CreateBomb();
      m->CreateAddTime();
    }
  }
  if (m) m->CheckBomb();
  if (Data::isTutorial) {
    // Both follow-up calls receive this piece, so they must run before its object is destroyed
    // below.
    port::TutorialGuide::Any().AfterDrop(this);
  } else if (m) {
    m->CheckAndCreateBlocks(this, 3);
  }
  // Pending tween callbacks capture this and would otherwise be able to run on a destroyed piece.
  eng::tween::KillAllOn(mTranform);
  eng::Destroy(gameObject);
}

void Block::ResetPosition() {
  // A piece never touched has not learnt its tray height yet: it is still resting there.
  if (posY == 0) posY = mTranform->Position().y;
  BackToTray(-2.f);
  SetMove();
}

void Block::Rotate() {
  float angle = zRotation + 90.f;
  if (angle > 360.f) angle = 0.f;
  zRotation = angle;
  // The cell offsets are rebuilt only on completion, since SetMatrix reads world positions and
  // would round a half-turned piece to wrong cells. The exact angle is set first, and the fit test
  // then uses the new offsets.
  eng::tween::LocalRotate(mTranform, {0.f, 0.f, angle}, 0.3f, eng::RotateMode::Beyond360).OnComplete([this] {
    mTranform->localEuler = {0.f, 0.f, zRotation};
    SetMatrix();
    if (Manager* m = Ctrl()) {
      m->CheckAbilitiBlock(this);
      if (Data::isTutorial && Data::IsRotate() && Data::countHelpRotate == tutorial::kRotateDropTurned)
        m->CheckAbilitiContinue();
    }
  });
  // The squares turn the other way so their faces stay upright.
  for (eng::ObjRef& t : trans)
    if (t) t->localEuler = {0.f, 0.f, -angle};
}

void Block::Rotate(float zRotation_) {
  // Exactly 360 is kept; only larger values reset to 0.
  if (zRotation_ > 360.f) zRotation_ = 0.f;
  zRotation = zRotation_;
  mTranform->localEuler = {0.f, 0.f, zRotation};
  for (eng::ObjRef& t : trans)
    if (t) t->localEuler = {0.f, 0.f, -zRotation};
  // Must follow the new rotation of mTranform, from which the squares' world positions are
  // derived.
  SetMatrix();
}

void Block::SetCapableRotating(bool enable) {
  if (!rotateObject) return;
  eng::Object* marker = rotateObject.get();
  if (!enable) {
    marker->localEuler = {0.f, 0.f, 0.f};
    // The spin loops without end, so hiding the marker has to stop it explicitly.
    eng::tween::Kill(marker);
  } else if (!marker->ActiveSelf()) {
    marker->localScale = {2.f, 2.f, 2.f};
    eng::tween::LocalRotate(marker, {0.f, 0.f, -360.f}, 2.f, eng::RotateMode::Beyond360)
        .SetEase(eng::Ease::Linear)
        .SetLoops(-1, eng::Loop::Restart);
  }
  marker->SetActive(enable);
}

BlockData Block::GetBlockData() const { return BlockData(id, idPosInBot, idParentStar, idSprite); }
