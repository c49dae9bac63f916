// One board cell: its state rules, faces, highlight, item shakes and timed animations.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "board/cell.h"
#include "board/board_items.h"
#include "board/data.h"
#include "engine/engine.h"
#include "engine/tween.h"
#include "services/my_resources.h"
#include "board/pools.h"

namespace {

// Records the shakes a pool is asked for.
template <class Pool>
struct Recording : Pool {
  // Row, column and shake flag in the order the calls came, so a test can compare the whole
  // sequence with one vector.
  std::vector<std::tuple<int, int, bool>> calls;
  // The call is only noted and not passed on to Pool's own version, so a test needs no item object
  // on the cell that is shaken.
  void Effect(int i, int j, bool isShake) override { calls.emplace_back(i, j, isShake); }
};

class CellTest : public ::testing::Test {
 protected:
  // The engine and the shared Data are reset first, because both outlive a test. The pools are
  // then built by hand, and the cell is made last.
  void SetUp() override {
    eng::E().Reset();
    Data::ResetAll();
    eng::Object* r = eng::CreateObject("MyResources");
    res = r->AddComponent<MyResources>();
    res->spriteNet = eng::MakeTexture(1, 1, "net");
    res->spriteEat = eng::MakeTexture(1, 1, "eat");
    eng::Object* p = eng::CreateObject("Pools");
    pools = p->AddComponent<Pools>();
    for (const char* type : {"88", "1010"}) {
      eng::Object* t = eng::CreateObject(type, p);
      // The templates stay inactive children of the pool. The break-effect test looks for the
      // active copy that is added after them.
      t->SetActive(false);
      pools->templates.emplace_back(t);
    }
    eng::Object* e = eng::CreateObject("PoolsBlockEnd");
    ends = e->AddComponent<PoolsBlockEnd>();
    eng::Object* u = eng::CreateObject("BlockEndGame", e);
    u->AddComponent<eng::Sprite>();
    u->AddComponent<BlockEndGame>();
    u->SetActive(false);
    ends->blockTemplate = u;
    cell = MakeCell();
  }
  void TearDown() override {
    eng::E().Reset();
  }
  // Returns an empty cell. Its position is deliberately off the origin, so that an effect left at
  // zero would show up: the break-effect test reads x = 1.5 back.
  Cell* MakeCell() {
    eng::Object* o = eng::CreateObject("Cell");
    o->localPosition = {1.5f, -0.5f, 0};
    o->AddComponent<eng::Sprite>();
    Cell* c = o->AddComponent<Cell>();
    c->SetActive(false, 0, CellStatus::IN_VISIBLE);
    return c;
  }
  // Advances the engine by whole frames of 1/60 s. Rounding keeps a product just under a whole
  // number from losing a frame: 0.45 s is 27 frames and 1.4 s is 84.
  void Seconds(float s) {
    for (int k = 0, n = static_cast<int>(std::lround(s * 60)); k < n; ++k) eng::E().Step(1.f / 60);
  }
  MyResources* res = nullptr;
  Pools* pools = nullptr;
  PoolsBlockEnd* ends = nullptr;
  Cell* cell = nullptr;
};

TEST_F(CellTest, AnEmptyCellRefusesItemStatesAndAFilledOneTakesThem) {
  // The cell is still empty here, so the request is dropped silently and the status stays
  // IN_VISIBLE. The same call is accepted once the cell is filled below.
  cell->Status(CellStatus::BOMB);
  EXPECT_EQ(cell->Status(), CellStatus::IN_VISIBLE);
  cell->SetActive(true, 3, CellStatus::VISIBLE);
  EXPECT_TRUE(cell->gameObject->ActiveSelf());
  EXPECT_EQ(cell->IdSprite(), 3);
  cell->Status(CellStatus::BOMB);
  EXPECT_TRUE(cell->IsBomb());
  cell->Status(CellStatus::BONUS_TIME);
  EXPECT_TRUE(cell->IsAddTime());
  EXPECT_FALSE(cell->IsStar());
  // SetActive stores its status directly, even on a cell that is being emptied.
  cell->SetActive(false, 0, CellStatus::IN_VISIBLE);
  EXPECT_FALSE(cell->gameObject->ActiveSelf());
  EXPECT_EQ(cell->Status(), CellStatus::IN_VISIBLE);
}

TEST_F(CellTest, TheFullFlagCannotBeLoweredOnAFilledCell) {
  cell->IsAbilityFull(true);  // a hovered square on an empty cell
  EXPECT_TRUE(cell->IsAbilityFull());
  cell->IsAbilityFull(false);
  EXPECT_FALSE(cell->IsAbilityFull());
  // Filling raises the flag by itself, and from then on a request to lower it is ignored. Emptying
  // the cell is what brings it down again.
  cell->SetActive(true, 0, CellStatus::VISIBLE);
  EXPECT_TRUE(cell->IsAbilityFull());
  cell->IsAbilityFull(false);
  EXPECT_TRUE(cell->IsAbilityFull());
  cell->SetActive(false, 0, CellStatus::IN_VISIBLE);
  EXPECT_FALSE(cell->IsAbilityFull());
}

TEST_F(CellTest, FillingShowsTheNormalFaceEvenAfterAHighlight) {
  cell->SetActive(true, 1, CellStatus::VISIBLE);
  cell->ChangeSprite(1, 0, 0);
  EXPECT_EQ(cell->sprFront->picture, res->spriteEat);
  // A tint with alpha 0.3 is left on the face on purpose, to show that emptying the cell resets
  // colour and opacity although it leaves the highlight picture in place.
  cell->ChangeColor(eng::Color(1, 0, 0, 0.3f));
  cell->SetActive(false, 0, CellStatus::IN_VISIBLE);
  EXPECT_EQ(cell->sprFront->color, eng::Color::White());  // opaque white again
  EXPECT_EQ(cell->sprFront->picture, res->spriteEat);     // emptying keeps the picture
  cell->SetActive(true, 2, CellStatus::VISIBLE);
  EXPECT_EQ(cell->sprFront->picture, res->spriteNet);
  cell->ChangeSprite(0, 0, 0);
  cell->ResetSprite(0, 0);
  EXPECT_EQ(cell->sprFront->picture, res->spriteNet);
}

TEST_F(CellTest, TheHighlightShakesOnlyTheItemOfTheCellsOwnKind) {
  // All three recorders are registered together, so a shake that went to the wrong kind of pool
  // would be caught as well as a missing one.
  Recording<port::PoolsStar> star;
  Recording<port::PoolsBomb> bomb;
  Recording<port::PoolAddTime> time;
  port::PoolsStar::instance.Set(&star);
  port::PoolsBomb::instance.Set(&bomb);
  port::PoolAddTime::instance.Set(&time);
  cell->SetActive(true, 0, CellStatus::BOMB);
  cell->ChangeSprite(0, 4, 5);
  cell->ResetSprite(4, 5);
  // Highlighting starts the shake (true) and withdrawing the highlight stops it (false), both at
  // the row and column passed in.
  EXPECT_EQ(bomb.calls, (std::vector<std::tuple<int, int, bool>>{{4, 5, true}, {4, 5, false}}));
  EXPECT_TRUE(star.calls.empty());
  cell->SetActive(true, 0, CellStatus::STAR);
  cell->ChangeSprite(0, 1, 2);
  EXPECT_EQ(star.calls.size(), 1u);
  cell->SetActive(true, 0, CellStatus::VISIBLE);
  cell->ChangeSprite(0, 1, 2);
  // Two calls from the bomb, one from the star and none from the plain cell make 3. A plain cell
  // that shook something would raise the sum.
  EXPECT_EQ(star.calls.size() + bomb.calls.size() + time.calls.size(), 3u);
}

TEST_F(CellTest, TheBreakEffectMatchesTheBoardAndIsGoneAfterOneAndAHalfSeconds) {
  const std::pair<TypeOfGame, const char*> cases[] = {
      {TypeOfGame::GAME_1010, "1010"}, {TypeOfGame::GAME_SUDOKU, "88"}, {TypeOfGame::GAME_88, "88"}};
  // The 8x8 and Sudoku boards share the template "88"; the 10x10 board has its own. The cell
  // itself is empty throughout, and the effect is made all the same.
  for (auto [mode, type] : cases) {
    Data::idTypeGame = mode;
    cell->EatEffect(0, 0, 0, 0, false);
    // The new copy is the pool's last child, behind the templates.
    eng::Object* fx = pools->gameObject->Children().back();
    EXPECT_EQ(fx->name, type);
    EXPECT_TRUE(fx->ActiveSelf());
    EXPECT_FLOAT_EQ(fx->Position().x, 1.5f);
    EXPECT_FLOAT_EQ(fx->Position().z, -4);
    // The reference turns false once the object is destroyed, whereas the bare pointer could not
    // be tested after that.
    eng::ObjRef ref(fx);
    eng::tween::PauseAll();  // removal runs in unscaled time, paused tweens or not
    // The two waits bracket the lifetime of 1.5 s: the effect must still exist at 1.4 s and be
    // gone at 1.6 s.
    Seconds(1.4f);
    EXPECT_TRUE(ref) << type;
    Seconds(0.2f);
    EXPECT_FALSE(ref) << type;
    eng::tween::PlayAll();
  }
}

TEST_F(CellTest, TheColourEffectStartsAfterItsStaggeredDelay) {
  // The delay is 0.5 s plus 0.05 s for each index: index 14 gives 0.5 + 14 * 0.05 = 1.2 s. The
  // colour is read 0.05 s before the start and 0.15 s after it.
  for (auto [index, start] : {std::pair{0, 0.5f}, std::pair{14, 1.2f}}) {
    // The previous round leaves the face black, so it must be white again for the check before the
    // start to mean anything.
    cell->ChangeColor(eng::Color::White());
    cell->Effect(eng::Color(0, 0, 0, 1), index);
    Seconds(start - 0.05f);
    EXPECT_FLOAT_EQ(cell->sprFront->color.r, 1) << index;
    Seconds(0.2f);
    EXPECT_FLOAT_EQ(cell->sprFront->color.r, 0) << index;
  }
}

TEST_F(CellTest, TheGameOverFadePutsAnUnderlayAndFadesTheFaceAfterTheDelay) {
  // Any scale other than 1 would do: the underlay's world scale is compared with it below.
  Data::scaleBlockTypeGame = 0.796f;
  cell->SetActive(true, 0, CellStatus::VISIBLE);
  cell->Clear(0.5f);
  ASSERT_EQ(ends->pooledObjects.size(), 1u);
  eng::Object* under = ends->pooledObjects[0].get();
  EXPECT_EQ(under->Parent(), cell->gameObject);
  EXPECT_FLOAT_EQ(under->Position().z, cell->gameObject->Position().z + 0.1f);
  EXPECT_FLOAT_EQ(under->LossyScale().x, 0.796f);
  // At 0.45 s the delay of 0.5 s has not run out, so the face is still opaque while the underlay
  // is already there. The later waits reach 1.45 s and 7.45 s.
  Seconds(0.45f);
  EXPECT_FLOAT_EQ(cell->sprFront->color.a, 1);
  Seconds(1.0f);
  EXPECT_LT(cell->sprFront->color.a, 1);
  Seconds(6.0f);
  EXPECT_FLOAT_EQ(cell->sprFront->color.a, 0);
  // Returning the underlays must also take them off the cell. The children are counted one frame
  // later.
  ends->PoolObject();
  eng::E().Step(1.f / 60);
  EXPECT_TRUE(cell->gameObject->Children().empty());
}

TEST_F(CellTest, ClearResetAndTheWarningShake) {
  cell->SetActive(true, 0, CellStatus::VISIBLE);
  // Without a delay the face turns transparent in the same call, with no frame needed.
  cell->Clear();
  EXPECT_FLOAT_EQ(cell->sprFront->color.a, 0);
  cell->IsAbilityFull(true);
  cell->Reset();
  eng::E().Step(1.f / 60);
  EXPECT_EQ(cell->sprFront->color, eng::Color::White());
  EXPECT_TRUE(cell->IsAbilityFull());

  cell->SaveSprite();
  float most = 0;
  // Two seconds are sampled frame by frame, because a single reading at the end could not tell a
  // finished shake from one that never began.
  for (int k = 0; k < 60 * 2; ++k) {
    eng::E().Step(1.f / 60);
    most = std::max(most, std::fabs(cell->gameObject->localEuler.z));
    EXPECT_FLOAT_EQ(cell->gameObject->localEuler.x, 0);
  }
  EXPECT_GT(most, 1.f);      // it shook about z
  EXPECT_LE(most, 10.5f);    // within its strength
  EXPECT_NEAR(cell->gameObject->localEuler.z, 0, 1e-4);  // and came back
}

}  // namespace
