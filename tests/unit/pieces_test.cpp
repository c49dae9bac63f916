// The piece catalogue: shape table invariants, the templates it builds and their copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "board/data.h"
#include "content/pieces.h"
#include "engine/engine.h"
#include "engine/hit.h"
#include "engine/sprite.h"
#include "play/block.h"
#include "services/settings_store.h"
#include "services/sound_manager.h"
#include "support/sound_calls.h"

namespace {

namespace pieces = content::pieces;
using Cellset = std::set<std::pair<int, int>>;

class PiecesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::E().Reset();
    Data::ResetAll();
    SettingsStore::Reset();
    SettingsStore::Configure(::testing::TempDir() + "/pieces_test_settings.dat");
    SoundCalls::Reset();
    Data::idTypeGame = TypeOfGame::GAME_88;
    Data::Init();
    face = eng::MakeTexture(1, 1, "face");
    root = eng::CreateObject("Pieces");
    templates = pieces::CreatePieceTemplates(root, {face, eng::MakeTexture(1, 1, "rot"), eng::MakeTexture(1, 1, "star")});
  }
  void TearDown() override { eng::E().Reset(); }

  eng::TexturePtr face;
  eng::Object* root = nullptr;
  std::vector<Block*> templates;
};

// A shape moved so its lowest row and leftmost column are 0 (to compare shapes).
Cellset Normalised(const std::vector<pieces::Offset>& s) {
  int minC = s[0].first, minR = s[0].second;
  for (auto [c, r] : s) minC = std::min(minC, c), minR = std::min(minR, r);
  Cellset out;
  for (auto [c, r] : s) out.emplace(c - minC, r - minR);
  return out;
}

bool Connected(const Cellset& cells) {
  Cellset seen{*cells.begin()};
  std::vector<std::pair<int, int>> todo{*cells.begin()};
  while (!todo.empty()) {
    auto [c, r] = todo.back();
    todo.pop_back();
    for (auto n : {std::pair{c + 1, r}, {c - 1, r}, {c, r + 1}, {c, r - 1}})
      if (cells.count(n) && seen.insert(n).second) todo.push_back(n);
  }
  return seen.size() == cells.size();
}

TEST(PieceShapes, EveryShapeIsConnectedWithoutRepeatedSquares) {
  for (int id = 0; id < pieces::COUNT; ++id) {
    const auto& s = pieces::Shape(id);
    ASSERT_FALSE(s.empty()) << id;
    const Cellset cells = Normalised(s);
    EXPECT_EQ(cells.size(), s.size()) << "id " << id << " repeats a square";
    EXPECT_TRUE(Connected(cells)) << "id " << id;
  }
}

TEST(PieceShapes, NoShapeIsDealtTwiceInOneDealRange) {
  // Classic modes deal 0-13, Block Sudoku 14-44.
  for (auto [lo, hi] : {std::pair{0, 13}, {14, 44}}) {
    std::set<Cellset> seen;
    for (int id = lo; id <= hi; ++id) EXPECT_TRUE(seen.insert(Normalised(pieces::Shape(id))).second) << "id " << id;
  }
}

TEST(PieceShapes, BigIdsAndTheirSizes) {
  for (int id = 0; id < pieces::COUNT; ++id) {
    const bool sudoku = id >= 14;
    const bool big = sudoku ? (id >= 33 && id <= 43) : id == 3;
    EXPECT_EQ(pieces::IsBig(id, sudoku), big) << id;
    const size_t n = pieces::Shape(id).size();
    if (big) {
      EXPECT_GE(n, 5u) << "big id " << id;
    }
    // The everyday shapes are small; the classic late additions (12, 13) may be lines of 5.
    if (!big && id != 12 && id != 13) {
      EXPECT_LE(n, 4u) << "everyday id " << id;
    }
  }
  EXPECT_EQ(pieces::Shape(3).size(), 9u);  // the classic big piece is the 3x3 square
  EXPECT_EQ(Normalised(pieces::Shape(3)), Normalised(pieces::Shape(36)));
  EXPECT_FALSE(pieces::IsBig(44, true));
  EXPECT_FALSE(pieces::IsBig(33, false));
  EXPECT_FALSE(pieces::IsBig(3, true));
}

TEST_F(PiecesTest, FortyFiveInactiveTaggedTemplatesInIdOrder) {
  ASSERT_EQ(templates.size(), static_cast<size_t>(pieces::COUNT));
  ASSERT_EQ(root->Children().size(), static_cast<size_t>(pieces::COUNT));
  for (int id = 0; id < pieces::COUNT; ++id) {
    Block* b = templates[static_cast<size_t>(id)];
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->id, id);
    EXPECT_EQ(b->gameObject, root->Children()[static_cast<size_t>(id)]);
    EXPECT_FALSE(b->gameObject->ActiveSelf()) << id;
    EXPECT_FALSE(b->Awoken()) << "a template never runs the creation step, id " << id;
    EXPECT_NE(b->gameObject->tag.find("Block"), std::string::npos);
  }
}

TEST_F(PiecesTest, SquaresLieOnTheTemplateGridAroundChildZero) {
  const float d = Data::DISTANCE_BLOCK_ROOT;
  for (int id = 0; id < pieces::COUNT; ++id) {
    Block* b = templates[static_cast<size_t>(id)];
    const auto& shape = pieces::Shape(id);
    ASSERT_EQ(b->trans.size(), shape.size()) << id;
    // Child 0 is a square of the shape, the anchor.
    EXPECT_EQ(b->trans[0].get(), b->gameObject->Children()[0]) << id;
    Cellset cells;
    const eng::Vec3 p0 = b->trans[0]->localPosition;
    float sumX = 0, sumY = 0, minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (size_t k = 0; k < b->trans.size(); ++k) {
      eng::Object* sq = b->trans[k].get();
      ASSERT_EQ(sq->Parent(), b->gameObject);
      auto* spr = sq->GetComponent<eng::Sprite>();
      ASSERT_NE(spr, nullptr);
      EXPECT_EQ(spr->picture, face);
      EXPECT_NEAR(spr->size.x, 0.8f, 0.05f);
      EXPECT_NEAR(spr->size.y, 0.8f, 0.05f);
      const eng::Vec3 p = sq->localPosition;
      const float cx = (p.x - p0.x) / d, cy = (p.y - p0.y) / d;
      EXPECT_NEAR(cx, std::round(cx), 1e-4f) << id;
      EXPECT_NEAR(cy, std::round(cy), 1e-4f) << id;
      const int c = static_cast<int>(std::lround(cx)), r = static_cast<int>(std::lround(cy));
      EXPECT_EQ(c, shape[k].first - shape[0].first) << id;
      EXPECT_EQ(r, shape[k].second - shape[0].second) << id;
      EXPECT_TRUE(cells.emplace(c, r).second) << "two squares on one cell, id " << id;
      sumX += p.x, sumY += p.y;
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    // Centred on the template's origin (its box, not its mass).
    EXPECT_NEAR(minX + maxX, 0.f, 1e-4f) << id;
    EXPECT_NEAR(minY + maxY, 0.f, 1e-4f) << id;
    EXPECT_TRUE(Connected(cells)) << id;
  }
}

TEST_F(PiecesTest, MarkersOnlyWhereTheRotateModeDeals) {
  for (int id = 0; id < pieces::COUNT; ++id) {
    Block* b = templates[static_cast<size_t>(id)];
    if (id <= 13) {
      ASSERT_TRUE(b->rotateObject) << id;
      ASSERT_TRUE(b->starObject) << id;
      EXPECT_FALSE(b->rotateObject->ActiveSelf());
      EXPECT_FALSE(b->starObject->ActiveSelf());
      EXPECT_EQ(b->rotateObject->Parent(), b->gameObject);
    } else {
      EXPECT_FALSE(b->rotateObject) << id;
      EXPECT_FALSE(b->starObject) << id;
    }
  }
}

TEST_F(PiecesTest, TheTouchQueryFindsTheTaggedPieceOverEverySquare) {
  // Copies as the controller makes them, resting in three tray slots.
  eng::Object* tray = eng::CreateObject("Bot");
  tray->localPosition = {0.f, -4.1f, 0.f};
  for (int id : {0, 3, 12, 13, 35, 43}) {
    for (int slot = 0; slot < 3; ++slot) {
      eng::Object* copy = eng::Instantiate(templates[static_cast<size_t>(id)]->gameObject, tray);
      copy->SetActive(true);
      Block* b = copy->GetComponent<Block>();
      const float s = Data::SCALE_BOT;
      b->SetTransform(Data::POS_BLOCK_BOT[static_cast<size_t>(slot)], eng::Vec3{s, s, s});
      for (auto& sq : b->trans) {
        const eng::Vec3 p = sq->Position();
        eng::Object* hit = eng::OverlapPoint({p.x, p.y});
        ASSERT_NE(hit, nullptr) << "id " << id << " slot " << slot;
        EXPECT_NE(hit->tag.find("Block"), std::string::npos);
        EXPECT_EQ(hit->GetComponent<Block>(), b) << "id " << id << " slot " << slot;
      }
      eng::Destroy(copy);
      eng::E().Step(1.f / 60);
    }
  }
}

TEST_F(PiecesTest, NeighbouringTraySlotsDoNotOverlapInAnyMode) {
  for (TypeOfGame mode : {TypeOfGame::GAME_88, TypeOfGame::GAME_1010, TypeOfGame::GAME_ROTATE, TypeOfGame::GAME_SUDOKU}) {
    Data::idTypeGame = mode;
    Data::Init();
    const bool sudoku = mode == TypeOfGame::GAME_SUDOKU;
    const auto& x = Data::POS_BLOCK_BOT;
    const float gap = std::min(x[1] - x[0], x[2] - x[1]);
    for (int id = sudoku ? 14 : 0; id <= (sudoku ? 44 : 13); ++id) {
      const auto* col = templates[static_cast<size_t>(id)]->gameObject->GetComponent<eng::Collider2D>();
      ASSERT_NE(col, nullptr);
      EXPECT_LT(col->size.x * Data::SCALE_BOT, gap) << "mode " << static_cast<int>(mode) << " id " << id;
    }
  }
}

TEST_F(PiecesTest, ACopyGetsItsOwnSquaresAndLeavesTheTemplateAlone) {
  Data::idTypeGame = TypeOfGame::GAME_1010;
  Data::Init();
  Block* t = templates[42];
  const eng::Vec3 before = t->trans[1]->localPosition;
  eng::Object* copy = eng::Instantiate(t->gameObject, root);
  copy->SetActive(true);
  Block* b = copy->GetComponent<Block>();
  ASSERT_EQ(b->trans.size(), t->trans.size());
  for (size_t k = 0; k < b->trans.size(); ++k) {
    EXPECT_EQ(b->trans[k]->Parent(), copy);
    EXPECT_NE(b->trans[k].get(), t->trans[k].get());
  }
  const float ratio = Data::DISTANCE_CELL / Data::DISTANCE_BLOCK_ROOT;
  EXPECT_NEAR(b->trans[1]->localPosition.x, before.x * ratio, 1e-5f);
  EXPECT_NEAR(b->trans[1]->localPosition.y, before.y * ratio, 1e-5f);
  EXPECT_EQ(t->trans[1]->localPosition, before);
  EXPECT_FALSE(t->gameObject->ActiveSelf());
}

}  // namespace
