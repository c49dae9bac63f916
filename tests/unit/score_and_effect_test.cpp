// The score pop-ups: which pictures a clear shows, the throw and fall, the edge clamps and
// the reuse of a pop-up still in the air.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "board/board_items.h"
#include "engine/engine.h"
#include "engine/sprite.h"
#include "screens/score_and_effect.h"

namespace {

class ScoreAndEffectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::E().Reset();
    eng::Object* root = eng::CreateObject("ScoreAndEffect");
    root->SetActive(false);
    se = root->AddComponent<ScoreAndEffect>();
    for (size_t k = 0; k < se->scores.size(); ++k) se->scores[k] = eng::MakeTexture(20 + 2 * static_cast<int>(k), 10);
    for (size_t k = 0; k < se->effects.size(); ++k) se->effects[k] = eng::MakeTexture(40 + static_cast<int>(k), 10);
    for (bool effect : {false, true}) {
      eng::Object* o = eng::CreateObject(effect ? "effect" : "score", root);
      auto* s = o->AddComponent<eng::Sprite>();
      o->SetActive(false);
      (effect ? se->effect : se->score) = o;
      (effect ? se->sprEffect : se->sprScore) = s;
    }
    root->SetActive(true);
  }
  void TearDown() override { eng::E().Reset(); }
  void Frames(int n) {
    for (int k = 0; k < n; ++k) eng::E().Step(1.f / 60.f);
  }

  ScoreAndEffect* se = nullptr;
};

TEST_F(ScoreAndEffectTest, RegistersAsTheBoardsScorePopup) { EXPECT_EQ(port::ScoreAndEffect::instance.get(), se); }

TEST_F(ScoreAndEffectTest, TheLineCountPicksTheScoreAndPraisePictures) {
  struct Case {
    int row;
    int score;   // index into scores
    int effect;  // index into effects, -1 for none
  };
  for (const Case& c : {Case{1, 0, -1}, Case{2, 1, 0}, Case{3, 2, 1}, Case{4, 3, 2}, Case{5, 4, 3}, Case{6, 4, 3}}) {
    SCOPED_TRACE(c.row);
    SetUp();
    se->SetActive(c.row, 2, {0.5f, 1.0f, -3}, 72 * c.row);
    EXPECT_TRUE(se->score->ActiveSelf());
    EXPECT_EQ(se->sprScore->picture, se->scores[c.score]);
    EXPECT_EQ(se->effect->ActiveSelf(), c.effect >= 0);
    if (c.effect >= 0) {
      EXPECT_EQ(se->sprEffect->picture, se->effects[c.effect]);
    }
    // The pop-up starts at the cleared lines, in front of the board.
    EXPECT_FLOAT_EQ(se->score->Position().x, 0.5f);
    EXPECT_FLOAT_EQ(se->score->Position().y, 1.0f);
    EXPECT_FLOAT_EQ(se->score->Position().z, -9.f);
    TearDown();
  }
}

TEST_F(ScoreAndEffectTest, APopupRisesThenFallsSevenUnitsAndIsPutAway) {
  for (uint64_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    SetUp();
    eng::E().random.Seed(seed);
    se->SetActive(3, 0, {0, 0, 0}, 432);
    float top = -100, bottom = 100;
    for (int k = 0; k < 120; ++k) {
      Frames(1);
      if (!se->effect->ActiveSelf()) break;
      top = std::max(top, se->effect->Position().y);
      bottom = std::min(bottom, se->effect->Position().y);
      EXPECT_FLOAT_EQ(se->effect->Position().z, -9.f);
    }
    EXPECT_GE(top, 1.5f - 1e-4f);
    EXPECT_LE(top, 1.7f + 1e-4f);
    EXPECT_LT(bottom, top - 6.f);
    // The praise grows to 1.2 while it rises.
    Frames(120);
    EXPECT_FALSE(se->score->ActiveSelf());
    EXPECT_FALSE(se->effect->ActiveSelf());
    EXPECT_EQ(se->effect->localPosition, eng::Vec3(0, 0, 0));
    EXPECT_EQ(se->effect->localScale, eng::Vec3::One());
    EXPECT_FALSE(eng::tween::IsTweening(se->effect.get()));
    TearDown();
  }
}

TEST_F(ScoreAndEffectTest, PopupsThrownAtTheEdgesStayWithinTheirLimits) {
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    for (float x : {2.85f, -2.85f}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " x " << x);
      SetUp();
      eng::E().random.Seed(seed);
      se->SetActive(2, 0, {x, 0.5f, 0}, 216);
      float maxScore = 0, maxEffect = 0, wildest = 0;
      // The rise ends after 0.3 s (18 frames); from then on both stay within their limits.
      for (int k = 1; k <= 150 && (se->score->ActiveSelf() || se->effect->ActiveSelf()); ++k) {
        Frames(1);
        const float sx = se->score->ActiveSelf() ? std::fabs(se->score->Position().x) : 0.f;
        const float ex = se->effect->ActiveSelf() ? std::fabs(se->effect->Position().x) : 0.f;
        wildest = std::max({wildest, sx, ex});
        if (k < 19) continue;
        maxScore = std::max(maxScore, sx);
        maxEffect = std::max(maxEffect, ex);
      }
      EXPECT_LE(maxScore, 2.9f + 1e-4f);
      EXPECT_LE(maxEffect, 2.09f + 1e-4f);
      EXPECT_GT(maxEffect, 2.0f);  // it did travel to the edge
      EXPECT_LE(wildest, std::max(std::fabs(x), 2.9f) + 1e-4f);  // never beyond its start or the limit
      TearDown();
    }
  }
}

TEST_F(ScoreAndEffectTest, APopupThrownAgainWhileFallingStartsOverFromTheNewPoint) {
  se->SetActive(1, 0, {-1, 0, 0}, 72);
  Frames(24);  // falling now
  ASSERT_TRUE(se->score->ActiveSelf());
  se->SetActive(1, 0, {1, 2, 0}, 72);
  EXPECT_FLOAT_EQ(se->score->Position().x, 1.f);
  EXPECT_FLOAT_EQ(se->score->Position().y, 2.f);
  // The first throw's fall would have ended by now; the second one is still in the air.
  Frames(30);
  EXPECT_TRUE(se->score->ActiveSelf());
  EXPECT_GT(se->score->Position().y, 0.f);
}

}  // namespace
