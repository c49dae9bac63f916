// A piece: creation from a catalogue template, board mapping and fit tests, previews, the
// touch phases on the stepped clock, drops, stars and rotation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "board/cells.h"
#include "board/data.h"
#include "content/pieces.h"
#include "engine/engine.h"
#include "engine/tween.h"
#include "play/block.h"
#include "play/ports.h"
#include "play/manager.h"
#include "services/my_resources.h"
#include "board/pools.h"
#include "services/settings_store.h"
#include "services/sound_manager.h"
#include "support/sound_calls.h"

namespace {

using content::pieces::Shape;

// Records the charges a turned piece takes from the rotate button.
struct RecordingRotateButton : port::ButtonRotate {
  std::vector<int> deltas;
  void Down() override {}
  void Up() override {}
  void ResetRotate() override {}
  void SetData(int, int) override {}
  int GetCountLoad() const override { return 0; }
  void SetCountRotate(int delta) override { deltas.push_back(delta); }
};

// Records the guide calls of the tutorial gates.
struct RecordingGuide : port::TutorialGuide {
  std::vector<bool> hands;
  int drops = 0;
  void SetGuilHand(bool isActive) override { hands.push_back(isActive); }
  void AfterDrop(Block*) override { ++drops; }
  void TapEmpty() override {}
};

constexpr float kEps = 1e-4f;

void ExpectNear(eng::Vec3 a, eng::Vec3 b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, kEps) << what;
  EXPECT_NEAR(a.y, b.y, kEps) << what;
  EXPECT_NEAR(a.z, b.z, kEps) << what;
}

class BlockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::E().Reset();
    Data::ResetAll();
    SettingsStore::Reset();
    SettingsStore::Configure(::testing::TempDir() + "/block_test_settings.dat");
    SoundCalls::Reset();
    Data::isSound = 1;
    UseMode(TypeOfGame::GAME_88);
  }
  void TearDown() override {
    port::ButtonRotate::instance.Clear();
    port::TutorialGuide::instance.Clear();
    eng::E().Reset();
  }

  void UseMode(TypeOfGame mode) {
    Data::idTypeGame = mode;
    Data::Init();
  }

  void Seconds(float s) {
    for (int k = 0, n = static_cast<int>(std::lround(s * 60)); k < n; ++k) eng::E().Step(1.f / 60);
  }

  // Resources, the shadow pool, the board (built after its 1 s wait), the tray and the catalogue.
  void BuildScene() {
    eng::Object* r = eng::CreateObject("MyResources");
    res = r->AddComponent<MyResources>();
    res->spriteNet = eng::MakeTexture(1, 1, "net");
    res->spriteEat = eng::MakeTexture(1, 1, "eat");

    eng::Object* sp = eng::CreateObject("PoolsCellShadown");
    shadows = sp->AddComponent<PoolsCellShadown>();
    // Kept outside the pool: the pool destroys all of its children when a piece returns.
    eng::Object* st = eng::CreateObject("CellShadown");
    st->AddComponent<eng::Sprite>();
    st->AddComponent<CellShadown>();
    st->SetActive(false);
    shadows->shadowTemplate = st;

    eng::Object* b = eng::CreateObject("Board");
    eng::Object* ct = eng::CreateObject("Cell", b);
    ct->AddComponent<eng::Sprite>();
    ct->AddComponent<Cell>();
    ct->SetActive(false);
    board = b->AddComponent<Cells>();
    board->cellTemplate = ct;

    tray = eng::CreateObject("Bot");
    tray->localPosition = {0.f, -4.1f, 0.f};
    eng::Object* catalogue = eng::CreateObject("Pieces");
    templates = content::pieces::CreatePieceTemplates(catalogue, {eng::MakeTexture(1, 1, "face"), nullptr, nullptr});
    Seconds(1.1f);
    ASSERT_EQ(board->cells.size(), static_cast<size_t>(Data::MATRIX_N));
    ASSERT_NE(board->cells[0][0], nullptr);
  }

  // A piece of template id resting in tray slot, as the controller deals it, after its first frame.
  Block* Spawn(int id, int slot = 1, int jewel = 2) {
    eng::Object* copy = eng::Instantiate(templates.at(static_cast<size_t>(id))->gameObject, tray);
    copy->SetActive(true);
    Block* piece = copy->GetComponent<Block>();
    const float s = Data::SCALE_BOT;
    piece->SetTransform(Data::POS_BLOCK_BOT[static_cast<size_t>(slot)], eng::Vec3{s, s, s});
    piece->idPosInBot = slot;
    piece->idSprite = jewel;
    piece->SetSprites();
    eng::E().Step(1.f / 60);
    return piece;
  }

  // A controller that runs no start-up of its own, with the tray and the catalogue.
  Manager* MakeManager() {
    eng::Object* mo = eng::CreateObject("Manager");
    mo->SetActive(false);
    Manager* manager = mo->AddComponent<Manager>();
    manager->ClaimSlots();  // asleep, but the board and the pieces must find it
    manager->bot = tray;
    for (Block* t : templates) manager->pieceTemplates.emplace_back(t->gameObject);
    return manager;
  }

  void Fill(int i, int j) { board->SetActiveCell(true, 0, CellStatus::VISIBLE, i, j); }

  // The finger point that puts the held piece's anchor on the centre of cell (i, j).
  eng::Vec2 FingerFor(Block* piece, int i, int j) {
    const eng::Vec3 anchorOffset = piece->trans[0]->Position() - piece->gameObject->Position();
    const eng::Vec3 target = Data::MatrixToPos(i, j) - anchorOffset;
    return {target.x, target.y - 2.6f};
  }

  // Picks the piece up and, once it follows the finger, drags its anchor onto cell (i, j).
  void HoldAt(Block* piece, int i, int j) {
    piece->Down({piece->gameObject->Position().x, piece->gameObject->Position().y});
    Seconds(0.15f);
    ASSERT_TRUE(piece->isEffectMove);
    piece->Drag(FingerFor(piece, i, j));
  }

  int SoundCount(const std::string& name, float volume) {
    int n = 0;
    for (const auto& [s, v] : SoundCalls::All())
      if (s == name && v == volume) ++n;
    return n;
  }

  MyResources* res = nullptr;
  PoolsCellShadown* shadows = nullptr;
  Cells* board = nullptr;
  eng::Object* tray = nullptr;
  std::vector<Block*> templates;
};

// The (row, column) offsets of a shape from its anchor, as matrixLocal holds them unturned.
std::vector<BPoint> ShapeOffsets(int id) {
  const auto& s = Shape(id);
  std::vector<BPoint> out;
  for (auto [c, r] : s) out.emplace_back(r - s[0].second, c - s[0].first, 1);
  return out;
}

// --- creation

TEST_F(BlockTest, CreationSpreadsSquaresOneCellApartInEveryMode) {
  struct Case {
    TypeOfGame mode;
    int id;
  };
  for (Case c : {Case{TypeOfGame::GAME_88, 10}, Case{TypeOfGame::GAME_88, 3}, Case{TypeOfGame::GAME_1010, 12},
                 Case{TypeOfGame::GAME_SUDOKU, 35}, Case{TypeOfGame::GAME_SUDOKU, 41}}) {
    SetUp();
    UseMode(c.mode);
    BuildScene();
    Block* piece = Spawn(c.id);
    const std::string what = "mode " + std::to_string(static_cast<int>(c.mode)) + " id " + std::to_string(c.id);
    const auto& shape = Shape(c.id);
    ASSERT_EQ(piece->trans.size(), shape.size()) << what;
    ASSERT_EQ(piece->sprsBlockFront.size(), shape.size()) << what;
    const eng::Vec3 p0 = piece->trans[0]->localPosition;
    for (size_t k = 0; k < shape.size(); ++k) {
      // The copy's own squares, not the template's.
      EXPECT_EQ(piece->trans[k]->Parent(), piece->gameObject) << what;
      EXPECT_EQ(piece->sprsBlockFront[k], piece->trans[k]->GetComponent<eng::Sprite>()) << what;
      const eng::Vec3 d = piece->trans[k]->localPosition - p0;
      EXPECT_NEAR(d.x, static_cast<float>(shape[k].first - shape[0].first) * Data::DISTANCE_CELL, kEps) << what;
      EXPECT_NEAR(d.y, static_cast<float>(shape[k].second - shape[0].second) * Data::DISTANCE_CELL, kEps) << what;
    }
    EXPECT_EQ(piece->matrixLocal, ShapeOffsets(c.id)) << what;
    EXPECT_EQ(piece->mTranform, piece->gameObject) << what;
    EXPECT_EQ(piece->idParentStar, -1) << what;
    EXPECT_EQ(piece->zRotation, 0.f) << what;
    // Before the first frame's end: matrixWorld sized, tray square scale, no move effect.
    EXPECT_EQ(piece->matrixWorld.size(), shape.size()) << what;
    EXPECT_FALSE(piece->isEffectMove) << what;
    for (auto& t : piece->trans) EXPECT_NEAR(t->localScale.x, 0.9f * Data::scaleBlockTypeGame, kEps) << what;
    // The template keeps its 0.85 layout for the next copy.
    const auto& tt = templates[static_cast<size_t>(c.id)]->trans;
    if (shape.size() > 1) {
      const eng::Vec3 td = tt[1]->localPosition - tt[0]->localPosition;
      EXPECT_NEAR(std::hypot(td.x, td.y), Data::DISTANCE_BLOCK_ROOT, kEps) << what;
    }
    TearDown();
  }
}

TEST_F(BlockTest, TrayFormAndSpritesAndSavedRecord) {
  BuildScene();
  Block* piece = Spawn(8, 2, 4);
  ExpectNear(piece->gameObject->localPosition, {Data::POS_BLOCK_BOT[2], 0.24f, -3.f}, "tray form");
  EXPECT_NEAR(piece->gameObject->localScale.x, Data::SCALE_BOT, kEps);
  for (eng::Sprite* s : piece->sprsBlockFront) EXPECT_EQ(s->picture, res->spriteNet);
  piece->id = 8;
  piece->SetStar(-1);
  EXPECT_EQ(piece->GetBlockData(), BlockData(8, 2, -1, 4));
  piece->SetStar(3);
  EXPECT_EQ(piece->GetBlockData(), BlockData(8, 2, 3, 4));
}

// --- mapping onto the board

TEST_F(BlockTest, LocalToWorldMapsSquaresFromTheAnchorUnclamped) {
  BuildScene();
  Block* piece = Spawn(10);  // L: anchor, right of it, and two above it
  struct Case {
    int i, j;
    std::vector<BPoint> cells;
  };
  const std::vector<Case> cases = {
      {2, 3, {{2, 3, 1}, {2, 4, 1}, {3, 3, 1}, {4, 3, 1}}},
      {0, 0, {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {2, 0, 1}}},
      {-1, 7, {{-1, 7, 1}, {-1, 8, 1}, {0, 7, 1}, {1, 7, 1}}},
      {7, 7, {{7, 7, 1}, {7, 8, 1}, {8, 7, 1}, {9, 7, 1}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(piece->GetMatrixWorld(c.i, c.j), c.cells) << c.i << "," << c.j;
    for (size_t k = 0; k < c.cells.size(); ++k)
      EXPECT_EQ(piece->LocalToWorld(static_cast<int>(k), c.i, c.j), c.cells[k]);
  }
  // The star square maps with status 2.
  piece->SetStar(2);
  EXPECT_EQ(piece->GetMatrixWorld(2, 3), (std::vector<BPoint>{{2, 3, 1}, {2, 4, 1}, {3, 3, 2}, {4, 3, 1}}));
}

TEST_F(BlockTest, FitTestsOnAPartlyFilledBoard) {
  BuildScene();
  for (int j = 0; j < 8; ++j)
    if (j != 3) Fill(0, j);
  Fill(4, 4);
  Block* piece = Spawn(10);  // squares at (i, j), (i, j+1), (i+1, j), (i+2, j)
  struct Case {
    int i, j;
    bool fits;
    const char* why;
  };
  const Case cases[] = {
      {1, 0, true, "all empty"},
      {5, 6, true, "all empty near the top right"},
      {0, 3, false, "the square right of the anchor is filled"},
      {3, 4, false, "the square above the anchor is filled"},
      {2, 4, false, "the top square is filled"},
      {6, 0, false, "the top square is above the board"},
      {5, 7, false, "the right square is beyond the board"},
      {-1, 2, false, "the anchor is below the board"},
      {0, -1, false, "the anchor is left of the board"},
  };
  for (const Case& c : cases) EXPECT_EQ(piece->CheckAbilitiInMatrixBlock(c.i, c.j), c.fits) << c.why;
  EXPECT_TRUE(piece->CheckAbilitiInMatrixChild(0, 0, 3));
  EXPECT_FALSE(piece->CheckAbilitiInMatrixChild(1, 0, 3));
  EXPECT_FALSE(piece->CheckAbilitiInMatrixChild(3, 6, 0));
  EXPECT_TRUE(piece->CheckAbilitiInMatrixChild(2, 6, 0));
}

TEST_F(BlockTest, TutorialStepsAcceptOnlyTheirCellWhateverTheBoard) {
  BuildScene();
  Block* piece = Spawn(0);
  Data::isTutorial = true;
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) Fill(i, j);  // the board content must not matter
  struct Case {
    TypeOfGame mode;
    int* counter;
    int value;
    int i, j;
    bool fits;
  };
  const Case cases[] = {
      {TypeOfGame::GAME_88, &Data::countHelp, 0, 3, 2, true},
      {TypeOfGame::GAME_88, &Data::countHelp, 0, 2, 3, false},
      {TypeOfGame::GAME_88, &Data::countHelp, 1, 5, 4, true},
      {TypeOfGame::GAME_88, &Data::countHelp, 1, 3, 2, false},
      {TypeOfGame::GAME_88, &Data::countHelp, 2, 4, 3, true},
      {TypeOfGame::GAME_88, &Data::countHelp, 3, 4, 3, true},
      {TypeOfGame::GAME_88, &Data::countHelp, 3, 4, 4, false},
      {TypeOfGame::GAME_88, &Data::countHelp, 4, 0, 0, true},
      {TypeOfGame::GAME_TIME, &Data::countHelpTime, 2, 3, 2, true},
      {TypeOfGame::GAME_TIME, &Data::countHelpTime, 2, 3, 3, false},
      {TypeOfGame::GAME_TIME, &Data::countHelpTime, 1, 7, 7, true},
      {TypeOfGame::GAME_BOMB, &Data::countHelpBomb, 1, 5, 4, true},
      {TypeOfGame::GAME_BOMB, &Data::countHelpBomb, 1, 4, 5, false},
      {TypeOfGame::GAME_BOMB, &Data::countHelpBomb, 0, 1, 1, true},
      {TypeOfGame::GAME_ROTATE, &Data::countHelpRotate, 1, 4, 3, true},
      {TypeOfGame::GAME_ROTATE, &Data::countHelpRotate, 1, 2, 4, false},
      {TypeOfGame::GAME_ROTATE, &Data::countHelpRotate, 4, 4, 3, false},
      {TypeOfGame::GAME_ROTATE, &Data::countHelpRotate, 4, 2, 4, false},
      {TypeOfGame::GAME_ROTATE, &Data::countHelpRotate, 5, 2, 4, true},
      {TypeOfGame::GAME_ROTATE, &Data::countHelpRotate, 5, 4, 3, false},
      {TypeOfGame::GAME_ROTATE, &Data::countHelpRotate, 3, 6, 6, true},
      {TypeOfGame::GAME_SUDOKU, &Data::countHelpSudoku, 0, 4, 3, true},
      {TypeOfGame::GAME_SUDOKU, &Data::countHelpSudoku, 1, 3, 4, true},
      {TypeOfGame::GAME_SUDOKU, &Data::countHelpSudoku, 1, 4, 3, false},
      {TypeOfGame::GAME_SUDOKU, &Data::countHelpSudoku, 2, 4, 3, true},
      {TypeOfGame::GAME_SUDOKU, &Data::countHelpSudoku, 3, 3, 4, false},
      {TypeOfGame::GAME_1010, &Data::countHelp, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    Data::idTypeGame = c.mode;  // the geometry stays 8x8: only the gate is under test
    Data::countHelp = Data::countHelpTime = Data::countHelpBomb = Data::countHelpRotate = Data::countHelpSudoku = 0;
    *c.counter = c.value;
    EXPECT_EQ(piece->CheckAbilitiInMatrixBlock(c.i, c.j), c.fits)
        << "mode " << static_cast<int>(c.mode) << " counter " << c.value << " at " << c.i << "," << c.j;
  }
}

// --- previews while dragging

TEST_F(BlockTest, DragOverTheBoardDrawsPreviewsOnlyWhenTheAnchorChangesCell) {
  BuildScene();
  for (int j = 0; j < 8; ++j)
    if (j != 1 && j != 2) Fill(2, j);  // row 2 lacks exactly the two squares of a line of 2
  Block* piece = Spawn(1);              // line of 2, across
  HoldAt(piece, 2, 1);
  EXPECT_EQ(piece->bPointFirst.x, 2);
  EXPECT_EQ(piece->bPointFirst.y, 1);
  EXPECT_EQ(piece->matrixWorld, (std::vector<BPoint>{{2, 1, 1}, {2, 2, 1}}));
  ASSERT_EQ(shadows->pooledObjectsSuggest.size(), 2u);
  // The drop would complete row 2: its cells show the clearing face.
  EXPECT_EQ(board->cells[2][0]->sprFront->picture, res->spriteEat);
  const std::vector<eng::ObjRef> first = shadows->pooledObjectsSuggest;

  // A small move inside the same cell redraws nothing.
  const eng::Vec2 f = FingerFor(piece, 2, 1);
  piece->Drag({f.x + 0.1f, f.y - 0.1f});
  ASSERT_EQ(shadows->pooledObjectsSuggest.size(), 2u);
  EXPECT_TRUE(shadows->pooledObjectsSuggest[0] == first[0]);
  EXPECT_TRUE(shadows->pooledObjectsSuggest[1] == first[1]);

  // Hanging off the right edge: no preview, highlight withdrawn, cells clamped into the board.
  piece->Drag(FingerFor(piece, 5, 7));
  EXPECT_EQ(piece->bPointFirst.y, 7);
  EXPECT_TRUE(shadows->pooledObjectsSuggest.empty());
  EXPECT_NE(board->cells[2][0]->sprFront->picture, res->spriteEat);
  EXPECT_EQ(piece->matrixWorld, (std::vector<BPoint>{{5, 7, 1}, {5, 7, 1}}));
  // Below the board: clamped to row 0.
  piece->Drag(FingerFor(piece, -2, 3));
  EXPECT_EQ(piece->matrixWorld, (std::vector<BPoint>{{0, 3, 1}, {0, 4, 1}}));
  EXPECT_TRUE(shadows->pooledObjectsSuggest.empty());
}

// --- the touch phases

TEST_F(BlockTest, DownGrowsThePieceAndLiftsIt26AboveTheFingerIn01s) {
  BuildScene();
  Block* piece = Spawn(4, 0);
  const eng::Vec3 rest = piece->gameObject->Position();
  const eng::Vec2 finger{rest.x + 0.3f, rest.y - 0.2f};
  piece->Down(finger);
  EXPECT_NEAR(piece->posY, rest.y, kEps);
  EXPECT_FALSE(piece->isEffectMove);
  for (auto& t : piece->trans) EXPECT_NEAR(t->localScale.x, 0.82f, kEps);
  // Half-way the piece is between its rest and its lifted place.
  Seconds(3.f / 60);
  const float midY = piece->gameObject->Position().y;
  EXPECT_GT(midY, rest.y);
  EXPECT_LT(midY, finger.y + 2.6f);
  EXPECT_FALSE(piece->isEffectMove);
  // Dragging while the pick-up tween runs does not move it.
  piece->Drag({finger.x + 1.f, finger.y});
  Seconds(4.f / 60);
  ASSERT_TRUE(piece->isEffectMove);
  ExpectNear(piece->gameObject->Position(), {finger.x, finger.y + 2.6f, rest.z}, "lifted");
  EXPECT_NEAR(piece->gameObject->localScale.x, 1.11f, kEps);
  // From now on it follows the finger directly, at depth -5.
  piece->Drag({1.f, -1.f});
  ExpectNear(piece->gameObject->Position(), {1.f, 1.6f, -5.f}, "following");
  piece->Drag({-0.5f, 0.25f});
  ExpectNear(piece->gameObject->Position(), {-0.5f, 2.85f, -5.f}, "following again");
}

TEST_F(BlockTest, RefusedDropFliesBackWithMoveBadAndKeepsItsTint) {
  BuildScene();
  Fill(3, 3);
  Block* piece = Spawn(8, 2);  // 2x2
  piece->SetColors(false);
  const eng::Vec3 rest = piece->gameObject->Position();
  for (int attempt = 0; attempt < 2; ++attempt) {
    HoldAt(piece, 3, 2);  // covers the filled (3, 3)
    piece->Up();
    EXPECT_EQ(SoundCount("move_bad", 0.8f), attempt + 1);
    EXPECT_FALSE(piece->isEffectMove);
    for (auto& t : piece->trans) EXPECT_NEAR(t->localScale.x, 0.9f, kEps);
    Seconds(0.15f);
    ExpectNear(piece->gameObject->Position(), {Data::POS_BLOCK_BOT[2], rest.y, -4.f}, "back in the tray");
    EXPECT_NEAR(piece->gameObject->localScale.x, Data::SCALE_BOT, kEps);
    for (eng::Sprite* s : piece->sprsBlockFront) EXPECT_EQ(s->color, eng::Color::Bytes(120, 120, 120, 255));
    EXPECT_FALSE(piece->gameObject->Destroyed());
  }
  EXPECT_EQ(SoundCount("dropblock", 0.8f), 0);
  EXPECT_FALSE(board->IsActiveCell(3, 2));
}

TEST_F(BlockTest, RefusedDropOffTheBoardEdge) {
  BuildScene();
  Block* piece = Spawn(6, 0);  // line of 4, across
  HoldAt(piece, 4, 6);         // two squares beyond column 7
  piece->Up();
  EXPECT_EQ(SoundCount("move_bad", 0.8f), 1);
  for (int j = 4; j < 8; ++j) EXPECT_FALSE(board->IsActiveCell(4, j));
}

TEST_F(BlockTest, AcceptedDropFillsTheCellsAndDestroysThePiece) {
  BuildScene();
  Block* piece = Spawn(10, 1, 5);
  HoldAt(piece, 1, 2);
  ASSERT_EQ(shadows->pooledObjectsSuggest.size(), 4u);
  eng::Object* obj = piece->gameObject;
  piece->Up();
  EXPECT_EQ(SoundCount("dropblock", 0.8f), 1);
  EXPECT_EQ(SoundCount("move_bad", 0.8f), 0);
  EXPECT_TRUE(shadows->pooledObjectsSuggest.empty());
  for (auto [i, j] : {std::pair{1, 2}, {1, 3}, {2, 2}, {3, 2}}) {
    EXPECT_TRUE(board->IsActiveCell(i, j)) << i << "," << j;
    EXPECT_EQ(board->cells[i][j]->IdSprite(), 5);
    EXPECT_EQ(board->cells[i][j]->Status(), CellStatus::VISIBLE);
  }
  EXPECT_FALSE(board->IsActiveCell(2, 3));
  EXPECT_TRUE(obj->Destroyed());
}

TEST_F(BlockTest, AcceptedDropScoresSquaresPlusTheClearBonusThroughTheController) {
  BuildScene();
  Manager* manager = MakeManager();
  for (int j = 0; j < 8; ++j)
    if (j != 4 && j != 5) Fill(6, j);
  Block* other = Spawn(0, 0);
  Block* piece = Spawn(1, 1);  // line of 2 closes row 6
  manager->blocks = {eng::CompRef<Block>(other), eng::CompRef<Block>(piece)};
  HoldAt(piece, 6, 4);
  piece->Up();
  EXPECT_EQ(manager->score, 2 + 72);
  Seconds(2.f);
  for (int j = 0; j < 8; ++j) EXPECT_FALSE(board->IsActiveCell(6, j)) << j;
  // The piece has left the tray; the other one stays, so nothing is dealt yet.
  ASSERT_EQ(manager->blocks.size(), 1u);
  EXPECT_EQ(manager->blocks[0].get(), other);

  // The same kind of drop in the tutorial scores nothing.
  Data::isTutorial = true;
  Data::countHelp = 4;
  RecordingGuide guide;
  port::TutorialGuide::instance.Set(&guide);
  for (int j = 0; j < 8; ++j)
    if (j != 4 && j != 5) Fill(6, j);
  Block* tutorialPiece = Spawn(1, 1);
  HoldAt(tutorialPiece, 6, 4);
  tutorialPiece->Up();
  EXPECT_EQ(manager->score, 2 + 72);
  EXPECT_EQ(guide.drops, 1);
  EXPECT_EQ(guide.hands, std::vector<bool>{false});  // hidden at pick-up
}

TEST_F(BlockTest, PausedGameSendsThePieceBackInsteadOfPickingItUp) {
  BuildScene();
  Block* piece = Spawn(4, 0);
  const eng::Vec3 rest = piece->gameObject->Position();
  HoldAt(piece, 3, 3);
  ASSERT_FALSE(shadows->pooledObjectsSuggest.empty());
  Data::isPauseGame = true;
  piece->Drag(FingerFor(piece, 4, 4));
  EXPECT_TRUE(shadows->pooledObjectsSuggest.empty());
  eng::E().Step(1.f / 60);
  EXPECT_TRUE(shadows->gameObject->Children().empty());
  piece->Up();
  Seconds(0.15f);
  ExpectNear(piece->gameObject->Position(), {Data::POS_BLOCK_BOT[0], rest.y, -2.f}, "paused release");
  EXPECT_FALSE(board->IsActiveCell(3, 3));
  EXPECT_EQ(SoundCount("dropblock", 0.8f), 0);
  EXPECT_EQ(SoundCount("move_bad", 0.8f), 0);

  // A touch while paused only sends it back.
  piece->Down({rest.x, rest.y});
  Seconds(0.15f);
  ExpectNear(piece->gameObject->Position(), {Data::POS_BLOCK_BOT[0], rest.y, -2.f}, "paused touch");
  EXPECT_NEAR(piece->gameObject->localScale.x, Data::SCALE_BOT, kEps);
}

TEST_F(BlockTest, ResetPositionReturnsAHeldPieceAtOnceAndClearsPreviews) {
  BuildScene();
  Block* piece = Spawn(8, 1);
  const eng::Vec3 rest = piece->gameObject->Position();
  HoldAt(piece, 2, 2);
  ASSERT_EQ(shadows->pooledObjectsSuggest.size(), 4u);
  piece->ResetPosition();  // the move effect has completed: no flight
  ExpectNear(piece->gameObject->Position(), {Data::POS_BLOCK_BOT[1], rest.y, -2.f}, "reset");
  EXPECT_TRUE(shadows->pooledObjectsSuggest.empty());
  EXPECT_LT(piece->bPointFirst.x, 0);

  // A piece never touched goes back to the height it rests at, not to y 0.
  Block* untouched = Spawn(0, 2);
  const eng::Vec3 r2 = untouched->gameObject->Position();
  untouched->ResetPosition();
  Seconds(0.15f);
  ExpectNear(untouched->gameObject->Position(), {Data::POS_BLOCK_BOT[2], r2.y, -2.f}, "untouched");
}

// --- colours and stars

TEST_F(BlockTest, ColoursAndTheRotateTutorialDimming) {
  BuildScene();
  Block* piece = Spawn(8);
  const eng::Color bright = eng::Color::Bytes(255, 255, 255, 255), dim = eng::Color::Bytes(120, 120, 120, 255);
  struct Case {
    bool tutorial;
    TypeOfGame mode;
    int rotateStep;
    bool asked, shown;
  };
  const Case cases[] = {
      {false, TypeOfGame::GAME_88, 0, true, true},         {false, TypeOfGame::GAME_88, 0, false, false},
      {false, TypeOfGame::GAME_ROTATE, 0, true, true},     {true, TypeOfGame::GAME_ROTATE, 0, true, false},
      {true, TypeOfGame::GAME_ROTATE, 2, true, false},     {true, TypeOfGame::GAME_ROTATE, 1, true, true},
      {true, TypeOfGame::GAME_ROTATE, 5, true, true},      {true, TypeOfGame::GAME_88, 0, true, true},
  };
  for (const Case& c : cases) {
    Data::isTutorial = c.tutorial;
    Data::idTypeGame = c.mode;
    Data::countHelpRotate = c.rotateStep;
    piece->SetColors(c.asked);
    EXPECT_EQ(piece->isVisible, c.shown);
    for (eng::Sprite* s : piece->sprsBlockFront) EXPECT_EQ(s->color, c.shown ? bright : dim);
  }
}

TEST_F(BlockTest, StarsSitOnASquareOfThePiece) {
  BuildScene();
  Block* piece = Spawn(10);
  ASSERT_TRUE(piece->starObject);
  EXPECT_NE(piece->starObject.get(), templates[10]->starObject.get());
  for (int k : {0, 2, 3}) {
    piece->SetStar(k);
    EXPECT_EQ(piece->idParentStar, k);
    EXPECT_TRUE(piece->starObject->ActiveSelf());
    EXPECT_EQ(piece->starObject->Parent(), piece->trans[static_cast<size_t>(k)].get());
    ExpectNear(piece->starObject->localPosition, {0.f, 0.f, -0.1f}, "star place");
  }
  piece->SetStar(-1);
  EXPECT_EQ(piece->idParentStar, -1);
  EXPECT_FALSE(piece->starObject->ActiveSelf());
  piece->SetStar(4);  // a square the L does not have
  EXPECT_EQ(piece->idParentStar, -1);
  EXPECT_FALSE(piece->starObject->ActiveSelf());
  for (int n = 0; n < 20; ++n) {
    piece->SetStar(true);
    ASSERT_GE(piece->idParentStar, 0);
    ASSERT_LT(piece->idParentStar, 4);
    EXPECT_EQ(piece->starObject->Parent(), piece->trans[static_cast<size_t>(piece->idParentStar)].get());
  }
  // Sudoku templates carry no star: the index stays -1.
  Block* plain = Spawn(20);
  EXPECT_FALSE(plain->starObject);
  plain->SetStar(2);
  EXPECT_EQ(plain->idParentStar, -1);
  plain->SetStar(true);
  EXPECT_EQ(plain->idParentStar, -1);
}

// --- rotation

// matrixLocal after turning the unturned offsets a quarter turn anticlockwise `quarters` times.
std::vector<BPoint> Turned(std::vector<BPoint> m, int quarters) {
  for (int q = 0; q < quarters; ++q)
    for (BPoint& p : m) p = BPoint(p.y, -p.x, 1);
  return m;
}

TEST_F(BlockTest, SetRotationAtOnceMapsCellsAQuarterTurnAtATime) {
  UseMode(TypeOfGame::GAME_ROTATE);
  BuildScene();
  for (int id : {9, 10, 11, 12, 4}) {
    Block* piece = Spawn(id);
    const std::vector<BPoint> start = piece->matrixLocal;
    ASSERT_EQ(start, ShapeOffsets(id));
    for (int q = 1; q <= 4; ++q) {
      piece->Rotate(90.f * static_cast<float>(q));
      EXPECT_EQ(piece->zRotation, 90.f * static_cast<float>(q));
      EXPECT_EQ(piece->gameObject->localEuler.z, 90.f * static_cast<float>(q));
      for (auto& t : piece->trans) EXPECT_EQ(t->localEuler.z, -90.f * static_cast<float>(q));
      EXPECT_EQ(piece->matrixLocal, Turned(start, q)) << "id " << id << " quarter " << q;
    }
    EXPECT_EQ(piece->matrixLocal, start) << "four turns give the start, id " << id;
    piece->Rotate(450.f);
    EXPECT_EQ(piece->zRotation, 0.f);
    EXPECT_EQ(piece->matrixLocal, start);
  }
  // A concrete check: the L (anchor, right, two above) turned once has its arm to the left.
  Block* l = Spawn(10);
  l->Rotate(90.f);
  EXPECT_EQ(l->GetMatrixWorld(3, 3), (std::vector<BPoint>{{3, 3, 1}, {4, 3, 1}, {3, 2, 1}, {3, 1, 1}}));
}

TEST_F(BlockTest, TapTurnsAnimateOverA03sAndRunThroughFiveAngles) {
  UseMode(TypeOfGame::GAME_ROTATE);
  BuildScene();
  Block* piece = Spawn(10);
  const std::vector<BPoint> start = piece->matrixLocal;
  const float expected[] = {90.f, 180.f, 270.f, 360.f, 0.f};
  for (int n = 0; n < 5; ++n) {
    const float before = piece->gameObject->localEuler.z;
    piece->Rotate();
    EXPECT_EQ(piece->zRotation, expected[n]);
    for (auto& t : piece->trans) EXPECT_EQ(t->localEuler.z, -expected[n]);
    Seconds(0.1f);
    if (n < 4) {  // 360 -> 0 shows no motion
      EXPECT_GT(piece->gameObject->localEuler.z, std::fmod(before, 360.f));
      EXPECT_LT(piece->gameObject->localEuler.z, expected[n]);
    }
    Seconds(0.25f);
    EXPECT_EQ(piece->gameObject->localEuler.z, expected[n]);
    EXPECT_EQ(piece->matrixLocal, Turned(start, static_cast<int>(expected[n] / 90.f) % 4)) << "tap " << n + 1;
  }
}

TEST_F(BlockTest, ArmedPieceTurnsOnATapAndTakesOneChargePerArming) {
  UseMode(TypeOfGame::GAME_ROTATE);
  BuildScene();
  RecordingRotateButton button;
  port::ButtonRotate::instance.Set(&button);
  Manager* manager = MakeManager();
  Block* piece = Spawn(10, 1);
  manager->blocks = {eng::CompRef<Block>(piece)};
  ASSERT_TRUE(piece->rotateObject);
  piece->SetCapableRotating(true);
  EXPECT_TRUE(piece->rotateObject->ActiveSelf());
  ExpectNear(piece->rotateObject->localScale, {2.f, 2.f, 2.f}, "marker scale");
  Seconds(0.5f);
  EXPECT_NEAR(piece->rotateObject->localEuler.z, -90.f, 1.f);  // a steady spin, a full turn in 2 s

  const eng::Vec3 rest = piece->gameObject->Position();
  for (int tap = 0; tap < 2; ++tap) {
    piece->Down({rest.x, rest.y});
    piece->Drag({rest.x + 0.3f, rest.y + 0.3f});  // within 0.5: still a tap
    piece->Up();
    Seconds(0.35f);
  }
  EXPECT_EQ(piece->zRotation, 180.f);
  EXPECT_EQ(button.deltas, std::vector<int>{-1});
  ExpectNear(piece->gameObject->Position(), rest, "a tap does not move the piece");
  EXPECT_EQ(SoundCount("move_bad", 0.8f), 0);

  // Moving further turns the touch into a drag and disarms the rotate button.
  ASSERT_TRUE(Data::isSubRotate);
  piece->Down({rest.x, rest.y});
  piece->Drag({rest.x + 0.6f, rest.y});
  EXPECT_FALSE(piece->rotateObject->ActiveSelf());
  EXPECT_FALSE(Data::isSubRotate);
  Seconds(0.15f);
  EXPECT_TRUE(piece->isEffectMove);
  ExpectNear(piece->gameObject->Position(), {rest.x + 0.6f, rest.y + 2.6f, rest.z}, "tap became a drag");
  EXPECT_NEAR(piece->gameObject->localScale.x, 1.11f, kEps);
  piece->Drag({rest.x + 0.6f, rest.y - 2.f});  // now an ordinary drag, below the board
  piece->Up();
  EXPECT_EQ(piece->zRotation, 180.f);
  EXPECT_EQ(SoundCount("move_bad", 0.8f), 1);

  piece->SetCapableRotating(true);
  Seconds(0.5f);
  piece->SetCapableRotating(false);
  EXPECT_FALSE(piece->rotateObject->ActiveSelf());
  EXPECT_EQ(piece->rotateObject->localEuler.z, 0.f);
  Seconds(0.5f);
  EXPECT_EQ(piece->rotateObject->localEuler.z, 0.f);  // the spin is stopped
}

TEST_F(BlockTest, TapTurnedIntoADragIsDroppedOnlyOnceItHasFollowedTheFinger) {
  UseMode(TypeOfGame::GAME_ROTATE);
  BuildScene();
  Manager* manager = MakeManager();
  Block* piece = Spawn(10, 1);
  manager->blocks = {eng::CompRef<Block>(piece)};
  piece->SetCapableRotating(true);
  const eng::Vec3 rest = piece->gameObject->Position();
  const eng::Vec3 target = Data::MatrixToPos(4, 4);
  piece->Down({rest.x, rest.y});
  piece->Drag({target.x, target.y - 2.6f});  // far beyond 0.5: a drag, released without moving again
  Seconds(0.15f);
  // The piece has flown to the finger but never mapped itself there: no preview was shown, so
  // it lands neither on the cells it was last mapped to nor on the ones it is drawn over.
  piece->Up();
  EXPECT_EQ(SoundCount("dropblock", 0.8f), 0);
  EXPECT_EQ(SoundCount("move_bad", 0.8f), 1);
  for (int i = 0; i < Data::MATRIX_N; ++i)
    for (int j = 0; j < Data::MATRIX_N; ++j) EXPECT_FALSE(board->IsActiveCell(i, j)) << i << "," << j;
  Seconds(0.15f);
  // Picked up again and dragged, it follows the finger and drops where it was shown.
  piece->Down({rest.x, rest.y});
  Seconds(0.15f);
  piece->Drag({target.x, target.y - 2.6f});
  const BPoint under = Data::PosToMatrix(piece->trans[0]->Position());
  const std::vector<BPoint> cells = piece->GetMatrixWorld(under.x, under.y);
  piece->Up();
  EXPECT_EQ(SoundCount("dropblock", 0.8f), 1);
  for (const BPoint& c : cells) EXPECT_TRUE(board->IsActiveCell(c.x, c.y)) << c.x << "," << c.y;
}

TEST_F(BlockTest, RotateTutorialGatesTapsAndDrags) {
  UseMode(TypeOfGame::GAME_ROTATE);
  BuildScene();
  RecordingGuide guide;
  port::TutorialGuide::instance.Set(&guide);
  RecordingRotateButton button;
  port::ButtonRotate::instance.Set(&button);
  MakeManager();
  Data::isTutorial = true;
  Block* piece = Spawn(10, 1);
  piece->SetCapableRotating(true);
  const eng::Vec3 rest = piece->gameObject->Position();

  // Step 3: a tap does not turn the piece.
  Data::countHelpRotate = 3;
  piece->Down({rest.x, rest.y});
  piece->Up();
  Seconds(0.35f);
  EXPECT_EQ(piece->zRotation, 0.f);
  // Step 4: the tap turns it and moves the tutorial to 5; drags are ignored.
  Data::countHelpRotate = 4;
  piece->Down({rest.x, rest.y});
  piece->Drag({rest.x + 2.f, rest.y});
  Seconds(0.15f);
  EXPECT_FALSE(piece->isEffectMove);
  piece->Up();
  Seconds(0.35f);
  EXPECT_EQ(piece->zRotation, 90.f);
  EXPECT_EQ(Data::countHelpRotate, 5);
  EXPECT_EQ(button.deltas, std::vector<int>{-1});
  // Step 5: further taps only show the guide again.
  const size_t shown = guide.hands.size();
  piece->Down({rest.x, rest.y});
  piece->Up();
  Seconds(0.35f);
  EXPECT_EQ(piece->zRotation, 90.f);
  EXPECT_EQ(guide.hands.size(), shown + 2);  // hidden at the touch, shown again at the release
  EXPECT_TRUE(guide.hands.back());
}

}  // namespace
