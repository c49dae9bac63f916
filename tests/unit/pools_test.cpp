// The hint-shadow pool: reuse through the idle list, hint registration, the bulk removals,
// and the shadow's own tint and placement.
#include <gtest/gtest.h>

#include <cmath>

#include "board/data.h"
#include "engine/engine.h"
#include "board/pools.h"

namespace {

class PoolsCellShadownTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::E().Reset();
    Data::ResetAll();
    root = eng::CreateObject("PoolsCellShadown");
    root->localPosition = {0.5f, -1.f, 0};
    pool = root->AddComponent<PoolsCellShadown>();
    eng::Object* t = eng::CreateObject("CellShadown", root);
    t->AddComponent<eng::Sprite>();
    t->AddComponent<CellShadown>();
    t->SetActive(false);
    pool->shadowTemplate = t;
  }
  void TearDown() override { eng::E().Reset(); }
  CellShadown* Hint() { return pool->GetObjectForType("CellShadown", false, true, true); }
  int ChildCount() const { return static_cast<int>(root->Children().size()); }

  eng::Object* root = nullptr;
  PoolsCellShadown* pool = nullptr;
};

TEST_F(PoolsCellShadownTest, TheSingletonIsTheLatestPool) {
  EXPECT_EQ(PoolsCellShadown::instance.get(), pool);
  PoolsCellShadown* later = eng::CreateObject("Other")->AddComponent<PoolsCellShadown>();
  EXPECT_EQ(PoolsCellShadown::instance.get(), later);
}

TEST_F(PoolsCellShadownTest, ANewShadowIsAVisibleCopyNamedLikeTheTemplate) {
  CellShadown* s = Hint();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->gameObject->name, "CellShadown");
  EXPECT_TRUE(s->gameObject->ActiveSelf());
  EXPECT_EQ(s->gameObject->Parent(), root);
  EXPECT_EQ(s->spr, s->gameObject->GetComponent<eng::Sprite>());
  ASSERT_EQ(pool->pooledObjectsSuggest.size(), 1u);
  EXPECT_EQ(pool->pooledObjectsSuggest[0].get(), s->gameObject);
  EXPECT_TRUE(pool->pooledObjects.empty());
}

TEST_F(PoolsCellShadownTest, OtherTypesAndAnEmptyIdleListWithOnlyPooledGiveNone) {
  EXPECT_EQ(pool->GetObjectForType("Suggest", false, true, true), nullptr);
  EXPECT_EQ(pool->GetObjectForType("CellShadown", true, true, true), nullptr);
  EXPECT_EQ(ChildCount(), 1);
  EXPECT_TRUE(pool->pooledObjectsSuggest.empty());
}

TEST_F(PoolsCellShadownTest, AReturnedShadowIsReusedNotRebuilt) {
  CellShadown* first = Hint();
  pool->ResetSuggest();
  EXPECT_FALSE(first->gameObject->ActiveSelf());
  EXPECT_EQ(first->gameObject->Parent(), root);
  ASSERT_EQ(pool->pooledObjects.size(), 1u);
  EXPECT_TRUE(pool->pooledObjectsSuggest.empty());

  // onlyPooled succeeds now that one waits; without isParent it stays detached.
  CellShadown* again = pool->GetObjectForType("CellShadown", true, false, false);
  EXPECT_EQ(again, first);
  EXPECT_TRUE(again->gameObject->ActiveSelf());
  EXPECT_EQ(again->gameObject->Parent(), nullptr);
  EXPECT_TRUE(pool->pooledObjects.empty());
  EXPECT_TRUE(pool->pooledObjectsSuggest.empty());
  EXPECT_EQ(ChildCount(), 1);
}

TEST_F(PoolsCellShadownTest, ManyDragStepsKeepTheSameFewShadows) {
  for (int step = 0; step < 50; ++step) {
    for (int k = 0; k < 4; ++k) ASSERT_NE(Hint(), nullptr);
    pool->ResetSuggest();
  }
  EXPECT_EQ(ChildCount(), 1 + 4);
  EXPECT_EQ(pool->pooledObjects.size(), 4u);
}

TEST_F(PoolsCellShadownTest, ReturningIgnoresForeignObjectsAndCanDestroy) {
  eng::Object* foreign = eng::CreateObject("Suggest");
  pool->PoolObject(foreign, false);
  pool->PoolObject(foreign, true);
  EXPECT_TRUE(pool->pooledObjects.empty());
  EXPECT_FALSE(foreign->Destroyed());
  EXPECT_TRUE(foreign->ActiveSelf());

  CellShadown* s = Hint();
  eng::ObjRef ref(s->gameObject);
  pool->PoolObject(s->gameObject, true);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(pool->pooledObjects.empty());
}

TEST_F(PoolsCellShadownTest, AShadowDestroyedElsewhereIsSkippedOnReuse) {
  CellShadown* a = Hint();
  CellShadown* b = Hint();
  pool->ResetSuggest();
  eng::Destroy(a->gameObject);
  CellShadown* got = pool->GetObjectForType("CellShadown", true, true, false);
  EXPECT_EQ(got, b);
  EXPECT_TRUE(pool->pooledObjects.empty());
}

TEST_F(PoolsCellShadownTest, PoolObjectChildDestroysHintsAndIdleShadows) {
  eng::ObjRef shown(Hint()->gameObject);
  eng::ObjRef idle(Hint()->gameObject);
  pool->PoolObject(idle.get(), false);
  pool->PoolObjectChild();
  EXPECT_FALSE(shown);
  EXPECT_FALSE(idle);
  EXPECT_TRUE(pool->pooledObjects.empty());
  EXPECT_TRUE(pool->pooledObjectsSuggest.empty());
  // The template kept under the pool survives, so hints still appear afterwards.
  eng::E().Step(1.f / 60);
  EXPECT_EQ(ChildCount(), 1);
  CellShadown* fresh = Hint();
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(fresh->gameObject->ActiveSelf());
}

TEST_F(PoolsCellShadownTest, PoolObjectDestroysTheIdleShadowsAndForgetsTheHints) {
  eng::ObjRef shown(Hint()->gameObject);
  eng::ObjRef idle(Hint()->gameObject);
  // The second hint is returned directly; it is idle now but still listed as a hint.
  pool->PoolObject(idle.get(), false);
  pool->PoolObject();
  EXPECT_FALSE(idle);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(pool->pooledObjects.empty());
  EXPECT_TRUE(pool->pooledObjectsSuggest.empty());
  // A later reset has nothing left to return.
  pool->ResetSuggest();
  EXPECT_TRUE(pool->pooledObjects.empty());
  EXPECT_TRUE(shown->ActiveSelf());
}

TEST_F(PoolsCellShadownTest, TheShadowTakesItsTintScaleAndASpotJustInFront) {
  Data::idTypeGame = TypeOfGame::GAME_1010;
  Data::Init();
  CellShadown* s = Hint();
  const eng::Color tint = eng::Color::Bytes(255, 255, 255, 111);
  s->SetSprite(4, tint);
  EXPECT_EQ(s->spr->color, tint);
  s->SetTranform(0.9f, {1.25f, 2.5f, -1.f});
  const eng::Vec3 p = s->gameObject->Position();
  EXPECT_FLOAT_EQ(p.x, 1.25f);
  EXPECT_FLOAT_EQ(p.y, 2.5f);
  EXPECT_FLOAT_EQ(p.z, -1.1f);
  const float scale = 0.9f * Data::scaleBlockTypeGame;
  EXPECT_FLOAT_EQ(s->gameObject->localScale.x, scale);
  EXPECT_FLOAT_EQ(s->gameObject->localScale.y, scale);
  EXPECT_FLOAT_EQ(s->gameObject->localScale.z, scale);
  EXPECT_NE(Data::scaleBlockTypeGame, 1.f);  // the 10x10 scale, so the product is tested
}

}  // namespace
