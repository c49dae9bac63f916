// The deal: piece ids by score tier and mode, the big-piece rule across deals, where new
// pieces wait, and how the tray is refilled after a drop in each mode.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "manager_test_support.h"

namespace {

class Deal : public mtest::PlayScene {
 protected:
  // A controller that never reaches its first frame: only the deal is exercised.
  void BareManager() {
    eng::Object* m = eng::CreateObject("Manager");
    bot = eng::CreateObject("Bot");
    manager = m->AddComponent<Manager>();
    manager->bot = bot;
    // Ids 0 to 44 each get a template of one square. The shape does not matter here, as the deal
    // is judged by ids alone.
    for (int id = 0; id < 45; ++id) manager->pieceTemplates.emplace_back(MakeTemplate(id, {{0, 0}}));
  }

  // Tallies n draws by id. The map is ordered, so begin and rbegin give the lowest and highest id
  // drawn.
  std::map<int, int> Draws(int score, int n) {
    manager->score = score;
    std::map<int, int> seen;
    for (int k = 0; k < n; ++k) ++seen[manager->GeBlockID()];
    return seen;
  }

  std::vector<int> DealIds(int count) {
    manager->ResetBlock();
    manager->SpawBlock(count);
    std::vector<int> ids;
    for (auto& b : manager->blocks) ids.push_back(b->id);
    return ids;
  }
};

TEST_F(Deal, ClassicTiersDrawEveryIdOfTheirRangeAndNoOther) {
  Mode(TypeOfGame::GAME_88);
  BareManager();
  struct Case {
    int score, last;
  };
  // The scores stand on both sides of the steps at 3000 and 5000.
  for (const Case& c : {Case{0, 11}, Case{2999, 11}, Case{3000, 12}, Case{4999, 12}, Case{5000, 13}, Case{90000, 13}}) {
    auto seen = Draws(c.score, 3000);
    EXPECT_EQ(seen.begin()->first, 0) << c.score;
    EXPECT_EQ(seen.rbegin()->first, c.last) << c.score;
    // Lowest 0, highest last and last + 1 different ids together mean that no id in between is
    // missing.
    EXPECT_EQ(static_cast<int>(seen.size()), c.last + 1) << c.score;
  }
}

TEST_F(Deal, SudokuTiersFollowTheirTables) {
  Mode(TypeOfGame::GAME_SUDOKU);
  BareManager();
  const int n = 30000;
  // Below 3000: the everyday shapes only.
  auto low = Draws(2999, n);
  EXPECT_EQ(low.begin()->first, 14);
  EXPECT_EQ(low.rbegin()->first, 32);
  // 14 to 32 inclusive is 19 ids, so none of them is left out.
  EXPECT_EQ(low.size(), 19u);

  // The range a to b is inclusive. The sum is divided by n, so the tally passed in must come from
  // exactly n draws.
  auto share = [&](const std::map<int, int>& seen, int a, int b) {
    int k = 0;
    for (auto [id, count] : seen)
      if (id >= a && id <= b) k += count;
    return static_cast<double>(k) / n;
  };
  // From 3000: r in [1, 100]; r < 7 (6 of 99) first big tier, 7 <= r < 21 (14 of 99) id 44.
  auto mid = Draws(3000, n);
  EXPECT_EQ(share(mid, 39, 43), 0.0);
  // In 30000 independent draws a share of 6 in 99 has a standard deviation of about 0.0014, so a
  // tolerance of 0.01 is some seven of them. Chance hardly ever fails the test, yet a wrong table
  // does.
  EXPECT_NEAR(share(mid, 33, 38), 6.0 / 99, 0.01);
  EXPECT_NEAR(share(mid, 44, 44), 14.0 / 99, 0.012);
  // The values 21 to 99 remain for the everyday shapes. 6 + 14 + 79 makes 99, so 100 itself is not
  // drawn.
  EXPECT_NEAR(share(mid, 14, 32), 79.0 / 99, 0.015);
  for (int id = 33; id <= 38; ++id) EXPECT_GT(mid[id], 0) << id;
  // From 5000: second big tier (6 of 99), first tier (7 of 99), id 44 (14 of 99).
  auto high = Draws(5000, n);
  EXPECT_NEAR(share(high, 39, 43), 6.0 / 99, 0.01);
  EXPECT_NEAR(share(high, 33, 38), 7.0 / 99, 0.01);
  EXPECT_NEAR(share(high, 44, 44), 14.0 / 99, 0.012);
  // The second big tier takes its room from the everyday shapes, whose share falls from 79 to 72;
  // 6 + 7 + 14 + 72 is again 99.
  EXPECT_NEAR(share(high, 14, 32), 72.0 / 99, 0.015);
  EXPECT_EQ(share(high, 0, 13), 0.0);
  // 4999 is still the middle table.
  EXPECT_EQ(share(Draws(4999, n), 39, 43), 0.0);
}

// The same id can be big in one mode and not in the other: 3 is big only in the classic mode, 33
// only in Sudoku. The ends of the Sudoku range are tried from both sides, with 32 and 44 just
// outside.
TEST_F(Deal, BigPiecesAreNamedByMode) {
  Mode(TypeOfGame::GAME_88);
  EXPECT_TRUE(Manager::IsBlockBig(3));
  EXPECT_FALSE(Manager::IsBlockBig(33));
  Mode(TypeOfGame::GAME_SUDOKU);
  EXPECT_FALSE(Manager::IsBlockBig(3));
  EXPECT_TRUE(Manager::IsBlockBig(33));
  EXPECT_TRUE(Manager::IsBlockBig(43));
  EXPECT_FALSE(Manager::IsBlockBig(44));
  EXPECT_FALSE(Manager::IsBlockBig(32));
}

// Over many deals: never two big pieces in one deal, never big pieces in two deals in a row,
// and big pieces do come (so the rule is tested, not avoided).
void CheckBigRule(Deal& t, Manager* m, int dealSize, int deals, int& bigDeals, int& consecutive44) {
  bool lastBig = false, last44 = false;
  bigDeals = consecutive44 = 0;
  for (int k = 0; k < deals; ++k) {
    // The tray is emptied between deals, yet the rule spans them, so the manager's memory of the
    // last deal must survive ResetBlock.
    m->ResetBlock();
    m->SpawBlock(dealSize);
    int big = 0;
    bool has44 = false;
    for (auto& b : m->blocks) {
      big += Manager::IsBlockBig(b->id);
      has44 = has44 || b->id == 44;
    }
    EXPECT_LE(big, 1) << "deal " << k;
    EXPECT_FALSE(lastBig && big > 0) << "deal " << k;
    // The flag describes the deal just made, so it must also go back to false after a deal without
    // a big piece.
    EXPECT_EQ(m->isHaveBlockBig, big > 0) << "deal " << k;
    bigDeals += big > 0;
    // Counts neighbouring pairs of deals that both hold id 44, so three such deals in a row add 2.
    consecutive44 += last44 && has44;
    lastBig = big > 0;
    last44 = has44;
  }
  (void)t;
}

TEST_F(Deal, AtMostOneBigPiecePerDealAndNeverInConsecutiveDeals) {
  Mode(TypeOfGame::GAME_88);
  BareManager();
  int bigDeals = 0, consecutive44 = 0;
  CheckBigRule(*this, manager, 3, 400, bigDeals, consecutive44);
  // Big deals cannot follow each other, so 400 deals hold at most 200 of them. More than 20 shows
  // that the checks above had something to judge.
  EXPECT_GT(bigDeals, 20);
}

TEST_F(Deal, SudokuBigRuleCountsOnly33To43AndLets44Repeat) {
  Mode(TypeOfGame::GAME_SUDOKU);
  BareManager();
  // Above 5000, where both big tiers and id 44 can be drawn.
  manager->score = 6000;
  int bigDeals = 0, consecutive44 = 0;
  CheckBigRule(*this, manager, 3, 600, bigDeals, consecutive44);
  EXPECT_GT(bigDeals, 20);
  EXPECT_GT(consecutive44, 0);
}

TEST_F(Deal, OneByOneDealsFollowTheRuleFromDealToDeal) {
  Mode(TypeOfGame::GAME_BOMB);
  BareManager();
  int bigDeals = 0, consecutive44 = 0;
  // A deal of one cannot hold two big pieces, so only the rule between deals is at stake here.
  CheckBigRule(*this, manager, 1, 1500, bigDeals, consecutive44);
  EXPECT_GT(bigDeals, 20);
}

TEST_F(Deal, ANewPieceWaitsSevenUnitsRightOfItsSlotAtTrayForm) {
  Mode(TypeOfGame::GAME_88);
  BareManager();
  manager->SpawBlock(3);
  ASSERT_EQ(manager->blocks.size(), 3u);
  for (int s = 0; s < 3; ++s) {
    Block* b = manager->blocks[static_cast<size_t>(s)].get();
    EXPECT_EQ(b->idPosInBot, s);
    EXPECT_GE(b->idSprite, 0);
    EXPECT_LE(b->idSprite, 5);
    // The position is local to the bot object, the piece's parent, and so is the y and z below.
    EXPECT_FLOAT_EQ(b->gameObject->localPosition.x, Data::POS_BLOCK_BOT[static_cast<size_t>(s)] + 7.f);
    EXPECT_FLOAT_EQ(b->gameObject->localPosition.y, 0.24f);
    EXPECT_FLOAT_EQ(b->gameObject->localPosition.z, -3.f);
    EXPECT_FLOAT_EQ(b->gameObject->localScale.x, Data::SCALE_BOT);
    EXPECT_EQ(b->gameObject->Parent(), bot);
  }
  // They do not move until slid in.
  StepSeconds(0.3f);
  // SpawBlock only places the pieces; sliding them in is a separate step that this test does not
  // take.
  EXPECT_FLOAT_EQ(manager->blocks[0]->gameObject->localPosition.x, Data::POS_BLOCK_BOT[0] + 7.f);
}

TEST_F(Deal, AnIdWithoutTemplateCreatesNothing) {
  Mode(TypeOfGame::GAME_88);
  BareManager();
  // 45 and -1 lie just outside the templates 0 to 44 on either side, and both must give null.
  EXPECT_EQ(manager->CreateBlock(45, 0, 0, false), nullptr);
  EXPECT_EQ(manager->CreateBlock(-1, 0, 0, false), nullptr);
  EXPECT_TRUE(Logged("Piece 45 has no template"));
}

// --- refill after a drop, on a real board and a started controller

class Refill : public mtest::PlayScene {
 protected:
  // What a drop does to the tray: the piece leaves, the controller refills, the piece goes.
  void Drop(size_t index) {
    Block* b = manager->blocks[index].get();
    // The piece is still alive during the refill and is destroyed only afterwards, so the refill
    // itself has to take it out of the tray.
    manager->CheckAndCreateBlocks(b, 3);
    eng::Destroy(b->gameObject);
  }
  std::vector<int> Slots() {
    std::vector<int> s;
    for (auto& b : manager->blocks) s.push_back(b->idPosInBot);
    return s;
  }
};

TEST_F(Refill, ClassicRefillsOnlyWhenTheTrayIsEmpty) {
  bool first = true;
  for (TypeOfGame mode : {TypeOfGame::GAME_88, TypeOfGame::GAME_1010, TypeOfGame::GAME_SUDOKU}) {
    // The test framework runs SetUp before the first mode and TearDown after the last, so the loop
    // adds only the changes of scene in between.
    if (!first) TearDown(), SetUp();
    first = false;
    Mode(mode);
    BuildBoard();
    StartManager();
    ASSERT_EQ(manager->blocks.size(), 3u);
    Block* third = manager->blocks[2].get();
    Drop(0);
    // The list closes up after each drop, so index 0 is now the second piece and the third is the
    // one left over.
    Drop(0);
    ASSERT_EQ(manager->blocks.size(), 1u);
    EXPECT_EQ(manager->blocks[0].get(), third);
    Drop(0);
    ASSERT_EQ(manager->blocks.size(), 3u);
    EXPECT_EQ(Slots(), (std::vector<int>{0, 1, 2}));
    StepSeconds(0.6f);
    for (auto& b : manager->blocks)
      EXPECT_NEAR(b->gameObject->Position().x, Data::POS_BLOCK_BOT[static_cast<size_t>(b->idPosInBot)], 1e-4);
  }
}

TEST_F(Refill, OneByOneModesCloseUpAndDealIntoTheLastSlot) {
  bool first = true;
  for (TypeOfGame mode : {TypeOfGame::GAME_TIME, TypeOfGame::GAME_BOMB}) {
    if (!first) TearDown(), SetUp();
    first = false;
    Mode(mode);
    BuildBoard();
    StartManager();
    ASSERT_EQ(manager->blocks.size(), 3u);
    Block* left = manager->blocks[0].get();
    Block* right = manager->blocks[2].get();
    // The middle piece goes: the right one moves to index 1 and slot 1, and the new piece takes
    // index 2 and slot 2.
    Drop(1);
    ASSERT_EQ(manager->blocks.size(), 3u);
    EXPECT_EQ(manager->blocks[0].get(), left);
    EXPECT_EQ(manager->blocks[1].get(), right);
    EXPECT_EQ(Slots(), (std::vector<int>{0, 1, 2}));
    StepSeconds(0.6f);
    EXPECT_NEAR(right->gameObject->Position().x, Data::POS_BLOCK_BOT[1], 1e-4);
    EXPECT_NEAR(manager->blocks[2]->gameObject->Position().x, Data::POS_BLOCK_BOT[2], 1e-4);
  }
}

TEST_F(Refill, NothingIsDealtOnceTheGameIsOver) {
  Mode(TypeOfGame::GAME_BOMB);
  BuildBoard();
  StartManager();
  Data::isGameOver = true;
  Drop(0);
  // Bomb mode refills after every single drop, so a tray of 2 instead of 3 shows that the deal was
  // held back.
  EXPECT_EQ(manager->blocks.size(), 2u);
}

}  // namespace
