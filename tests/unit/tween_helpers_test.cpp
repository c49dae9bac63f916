// Tests of the engine's animation helpers: the panel pulse, the pulse from rest and the
// rolling-number label.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/rolling_number.h"
#include "engine/timer.h"
#include "engine/tween.h"

namespace {

using eng::Loop;
using eng::Object;
using eng::TweenRef;
using eng::Vec3;
namespace tween = eng::tween;

// Stepping by this fixed amount lets a test turn seconds into frames: 0.2 s is 12 frames and 1 s
// is 60.
constexpr float kFrame = 1.f / 60.f;

// The engine is one global object, so it is reset on both sides of a test. Without that, tweens
// left by one test would still run in the next and upset checks such as tween::Count() being 0.
class TweenHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override { eng::E().Reset(); }
  void TearDown() override { eng::E().Reset(); }

  static void Frames(int n) {
    for (int i = 0; i < n; ++i) eng::E().Step(kFrame);
  }
};

// --- the pulse

struct PulseCase {
  const char* what;
  float start;  // the object's uniform scale before the pulse
  float scale;
  float half;  // seconds
  // Must equal 2 * half * 60, because the loop below expects completion on exactly this frame: 0.2
  // s gives 24 and 0.5 s gives 60.
  int frames;  // frames at 60 fps of both legs
};

// Runs the helper on one object and the same pulse spelled out as a looped Scale on another, and
// demands bit-equal scales after every frame. A change to the helper's ease, timing or loop type
// shows up at the first frame that differs.
TEST_F(TweenHelpersTest, PulseIsTheTwoLegYoyoFrameByFrameAndEndsWhereItStarted) {
  const PulseCase cases[] = {
      {"panel", 1.f, 1.1f, 0.2f, 24},
      {"tray piece", 1.f, 2.f, 0.2f, 24},
      {"from a small start", 0.5f, 1.1f, 0.2f, 24},
      {"slow", 1.f, 1.3f, 0.5f, 60},
  };
  for (const PulseCase& k : cases) {
    eng::E().Reset();
    Object* a = eng::CreateObject("helper");
    Object* b = eng::CreateObject("written out");
    a->localScale = b->localScale = {k.start, k.start, k.start};
    int doneA = 0, doneB = 0;
    tween::Pulse(a, k.scale, k.half).OnComplete([&] { ++doneA; });
    tween::Scale(b, k.scale, k.half).SetLoops(2, Loop::Yoyo).OnComplete([&] { ++doneB; });
    float peak = 0;
    for (int f = 1; f <= k.frames; ++f) {
      Frames(1);
      ASSERT_EQ(a->localScale, b->localScale) << k.what << ", frame " << f;
      peak = std::max(peak, a->localScale.x);
      // The last frame is left out because completion is due in it; before that the callback must
      // stay silent.
      if (f < k.frames) {
        ASSERT_EQ(doneA, 0) << k.what << ", frame " << f;
      }
    }
    EXPECT_EQ(doneA, 1) << k.what;
    EXPECT_EQ(doneB, 1) << k.what;
    // The peak falls at the end of the first leg, frame 12 of 24 for a half of 0.2 s. Summed float
    // steps may miss that moment by a hair, hence the tolerance.
    EXPECT_NEAR(peak, k.scale, 1e-5f) << k.what;
    // Compared exactly, so the last step has to write the start value itself and not something
    // interpolated close to it.
    EXPECT_EQ(a->localScale, (Vec3{k.start, k.start, k.start})) << k.what;
    EXPECT_FALSE(tween::IsTweening(a)) << k.what;
  }
}

TEST_F(TweenHelpersTest, PulseDefaultsAreThePanelPulse) {
  Object* o = eng::CreateObject("panel");
  TweenRef t = tween::Pulse(o);
  // Twelve frames are 0.2 s, the default length of one leg, so the scale is at its default top of
  // 1.1 and the second leg is still to come.
  Frames(12);
  EXPECT_NEAR(o->localScale.x, 1.1f, 1e-5f);
  EXPECT_TRUE(t.IsActive());
  Frames(12);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(o->localScale, Vec3::One());
}

// Contrasts two ways of interrupting a pulse. Both objects get the same first pulse and are cut
// into at the same frame, so the difference at the end comes from the second call alone.
TEST_F(TweenHelpersTest, APulseOverARunningPulseKeepsTheMidwayScaleButOneFromRestDoesNot) {
  Object* plain = eng::CreateObject("plain");
  Object* rest = eng::CreateObject("rest");
  int firstDone = 0;
  tween::Pulse(plain).OnComplete([&] { ++firstDone; });
  tween::Pulse(rest).OnComplete([&] { ++firstDone; });
  // 0.1 s is half of the first leg. With the OutQuad ease the scale is then about 1 + 0.1 * 0.75 =
  // 1.075.
  Frames(6);
  const float midway = plain->localScale.x;
  ASSERT_GT(midway, 1.01f);

  // A second plain pulse takes a midway scale as its start and returns to it, above rest.
  tween::Pulse(plain);
  TweenRef again = tween::PulseFromRest(rest);
  EXPECT_EQ(rest->localScale, Vec3::One()) << "set back at once";
  // Outlasts the 18 frames left of the first pulse and the 24 of the second. On the plain object
  // the second pulse ends last, so its midway start value is the one that stays.
  Frames(40);
  EXPECT_GT(plain->localScale.x, 1.01f);
  EXPECT_LT(plain->localScale.x, 1.1f);
  EXPECT_EQ(rest->localScale, Vec3::One());
  EXPECT_FALSE(again.IsActive());
  // The plain object's first pulse ran to its end; the one killed by the pulse from rest never fired.
  EXPECT_EQ(firstDone, 1);
}

TEST_F(TweenHelpersTest, PulseFromRestStopsTheObjectsOtherTweensWhereTheyStand) {
  Object* o = eng::CreateObject("panel");
  int moved = 0;
  tween::MoveX(o, 10.f, 1.f).OnComplete([&] { ++moved; });
  // Half of the one-second move, so x is strictly between start and target when the pulse cuts in.
  Frames(30);
  const float x = o->Position().x;
  ASSERT_GT(x, 0.f);
  ASSERT_LT(x, 10.f);
  tween::PulseFromRest(o);
  // Longer than the 30 frames the move had left and the 24 of the pulse. A move that was still
  // alive would have reached 10 and raised the counter by now.
  Frames(60);
  EXPECT_EQ(o->Position().x, x);
  EXPECT_EQ(moved, 0);
  EXPECT_EQ(o->localScale, Vec3::One());
}

TEST_F(TweenHelpersTest, PulsesOfNoObjectOrADestroyedOneAreInactive) {
  EXPECT_FALSE(tween::Pulse(nullptr).IsActive());
  EXPECT_FALSE(tween::PulseFromRest(nullptr).IsActive());
  Object* o = eng::CreateObject("gone");
  // A scale other than one makes a stray write visible: PulseFromRest sets a live object back to
  // one at once, which must not happen here.
  o->localScale = {3, 3, 3};
  eng::Destroy(o);
  EXPECT_FALSE(tween::Pulse(o).IsActive());
  EXPECT_FALSE(tween::PulseFromRest(o).IsActive());
  EXPECT_EQ(o->localScale, (Vec3{3, 3, 3})) << "a destroyed object is left alone";
  EXPECT_EQ(tween::Count(), 0u);
}

// --- the rolling number

class Label : public eng::Behaviour {
 public:
  std::string text;
  std::vector<int> shown;
  // The writer captures this and uses text and shown, which are declared first and so are
  // constructed before number and destroyed after it. Keep that order.
  eng::RollingNumber number{this, [this](int v) {
                              text = std::to_string(v);
                              shown.push_back(v);
                            }};
};

struct RollCase {
  const char* what;
  int from, to;
  float seconds;
};

TEST_F(TweenHelpersTest, ARollPassesThroughIntegersInOrderAndLandsOnItsTargetOnTime) {
  const RollCase cases[] = {
      {"score up", 0, 100, 2.f},
      {"reset to zero", 250, 0, 0.5f},
      {"through zero", -5, 5, 1.f},
      {"no change", 7, 7, 1.f},
  };
  for (const RollCase& k : cases) {
    eng::E().Reset();
    Label* l = eng::CreateObject("label")->AddComponent<Label>();
    // Hold sets the start value without calling the writer, which is why shown is still empty
    // after RollTo.
    l->number.Hold(k.from);
    int done = 0;
    l->number.RollTo(k.to, k.seconds).OnComplete([&] { ++done; });
    EXPECT_TRUE(l->shown.empty()) << k.what << ": nothing is written before the first step";
    // Adding 0.5 rounds to the nearest frame count instead of cutting off: 0.5 s gives 30 and 2 s
    // gives 120.
    const int frames = static_cast<int>(k.seconds * 60 + 0.5f);
    Frames(frames - 1);
    EXPECT_EQ(done, 0) << k.what;
    Frames(1);
    EXPECT_EQ(done, 1) << k.what;
    EXPECT_EQ(l->number.Value(), k.to) << k.what;
    EXPECT_EQ(l->text, std::to_string(k.to)) << k.what;
    // The writer runs on every step even if the integer is unchanged, so rolling from 7 to 7 for 1
    // s still records sixty sevens.
    ASSERT_EQ(l->shown.size(), static_cast<size_t>(frames)) << k.what << ": one value a step";
    // The sign lets one check serve both directions. For 250 to 0 it is -1, so a change from 200
    // to 190 gives -10 * -1 = 10, which passes, while a step back up would be negative.
    const int step = k.to >= k.from ? 1 : -1;
    for (size_t i = 0; i < l->shown.size(); ++i) {
      const int prev = i == 0 ? k.from : l->shown[i - 1];
      EXPECT_GE((l->shown[i] - prev) * step, 0) << k.what << ", value " << i;
    }
    if (k.from != k.to) {
      const int lo = std::min(k.from, k.to), hi = std::max(k.from, k.to);
      EXPECT_TRUE(std::any_of(l->shown.begin(), l->shown.end(), [&](int v) { return v > lo && v < hi; }))
          << k.what << ": the label passes through values between";
    } else {
      for (int v : l->shown) EXPECT_EQ(v, k.from) << k.what;
    }
    EXPECT_FALSE(l->number.Roll().IsActive()) << k.what;
  }
}

TEST_F(TweenHelpersTest, ANewRollStartsFromTheValueShownAndTheCutRollNeverCompletes) {
  Label* l = eng::CreateObject("label")->AddComponent<Label>();
  int firstDone = 0;
  l->number.RollTo(1000, 2.f).OnComplete([&] { ++firstDone; });
  Frames(30);
  const int midway = l->number.Value();
  ASSERT_GT(midway, 0);
  ASSERT_LT(midway, 1000);
  TweenRef first = l->number.Roll();
  // Dropped so that the checks below see only what the second roll writes.
  l->shown.clear();
  l->number.RollTo(0, 1.f);
  EXPECT_FALSE(first.IsActive());
  Frames(1);
  ASSERT_EQ(l->shown.size(), 1u);
  EXPECT_LE(l->shown[0], midway);
  // A linear one-second roll would take off a sixtieth of midway in this frame; the margin of 50
  // leaves room for an ease that starts faster.
  EXPECT_GE(l->shown[0], midway - 50) << "no jump back to the first roll's start or on to its target";
  Frames(59);
  EXPECT_EQ(l->number.Value(), 0);
  // The first roll had 90 frames left when it was cut, so its completion would have come within
  // this time.
  Frames(120);
  EXPECT_EQ(firstDone, 0);
}

TEST_F(TweenHelpersTest, ShowWritesAtOnceAndHoldOnlyKeepsTheValue) {
  Label* l = eng::CreateObject("label")->AddComponent<Label>();
  l->number.Show(42);
  EXPECT_EQ(l->text, "42");
  EXPECT_EQ(l->number.Value(), 42);
  l->number.Hold(9);
  EXPECT_EQ(l->text, "42");
  EXPECT_EQ(l->number.Value(), 9);
  // The roll reads the held value as its start.
  l->number.RollTo(9, 0.5f);
  // One step is enough: the start and the target are both 9, so the first write shows 9 whatever
  // the ease. A start of 42 would show a value in between.
  Frames(1);
  EXPECT_EQ(l->text, "9");
}

TEST_F(TweenHelpersTest, KillStopsTheRollWhereItStandsAndTheRollDiesWithItsOwner) {
  Label* l = eng::CreateObject("label")->AddComponent<Label>();
  int done = 0;
  l->number.RollTo(600, 1.f).OnComplete([&] { ++done; });
  Frames(20);
  l->number.Kill();
  const int stood = l->number.Value();
  // Counting the writes also catches a roll that goes on writing the same number, which the value
  // check would miss.
  const size_t writes = l->shown.size();
  Frames(60);
  EXPECT_EQ(l->number.Value(), stood);
  EXPECT_EQ(l->shown.size(), writes);
  EXPECT_EQ(done, 0);

  l->number.RollTo(0, 1.f).OnComplete([&] { ++done; });
  Frames(10);
  TweenRef roll = l->number.Roll();
  eng::Destroy(l->gameObject);
  // Checked before the flush: the roll has to end with Destroy itself, not when the object is
  // cleared away later.
  EXPECT_FALSE(roll.IsActive());
  // The label is not used after this point; only the handle, the counter and the global tween
  // count are.
  eng::E().FlushDestroyed();
  Frames(90);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(tween::Count(), 0u);
}

}  // namespace
