// Tests of the tweening facility: eases, delays, loops, kill and complete, pause, integer
// rolls, rotation modes, shakes, sequences, lifetime and changes made from callbacks.
#include "engine/tween.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/sprite.h"
#include "engine/timer.h"
#include "engine/ui.h"

namespace {

using eng::Ease;
using eng::Loop;
using eng::Object;
using eng::RotateMode;
using eng::TweenRef;
using eng::Vec3;
namespace tween = eng::tween;

// The tests state times as frame counts of this length: 15 frames are 0.25 s, 30 are 0.5 s and 60
// are 1 s.
constexpr float kFrame = 1.f / 60.f;

// Objects, tweens, clock and random generator hang off one global engine, so each test begins and
// ends with a reset. Many callbacks capture locals of the test by reference, and the reset in
// TearDown keeps tweens left running from calling them in a later test.
class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override { eng::E().Reset(); }
  void TearDown() override { eng::E().Reset(); }

  // Runs n frames of 1/60 s through the whole engine step.
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) eng::E().Step(kFrame);
  }
};

// --- eases

struct EaseCase {
  Ease ease;
  const char* name;
  // Progress fed to the ease, as a fraction from 0 to 1.
  float t;
  float expected;
};

TEST_F(TweenTest, EasesStartAtZeroEndAtOneAndFollowTheirCurve) {
  // Mid values worked by hand from the standard formulas (overshoot 1.70158).
  const EaseCase cases[] = {
      {Ease::Linear, "Linear", 0.5f, 0.5f},
      {Ease::OutQuad, "OutQuad", 0.5f, 0.75f},
      {Ease::InQuad, "InQuad", 0.5f, 0.25f},
      {Ease::OutQuart, "OutQuart", 0.5f, 0.9375f},
      {Ease::InBack, "InBack", 0.5f, -0.0876975f},
      {Ease::OutBack, "OutBack", 0.5f, 1.0876975f},
      {Ease::InOutBack, "InOutBack", 0.25f, -0.0996818f},
      {Ease::InOutBack, "InOutBack", 0.75f, 1.0996818f},
      {Ease::OutBounce, "OutBounce", 0.5f, 0.765625f},
      {Ease::OutBounce, "OutBounce", 0.2f, 0.3025f},
      {Ease::OutBounce, "OutBounce", 0.95f, 0.9845313f},
  };
  for (const EaseCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The two ends are compared exactly, without tolerance, since tests below expect tweens to
    // land on their very start or target value. The Back and Bounce formulas could easily miss by
    // a rounding error.
    EXPECT_EQ(eng::Evaluate(c.ease, 0.f), 0.f);
    EXPECT_EQ(eng::Evaluate(c.ease, 1.f), 1.f);
    // OutBounce is made of several parabolas, and its three points fall on different ones. At 0.2
    // the first gives 7.5625 * 0.04 = 0.3025; 0.5 lies on the second and 0.95 on the last.
    EXPECT_NEAR(eng::Evaluate(c.ease, c.t), c.expected, 1e-5f);
  }
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
  Object* o = eng::CreateObject("o");
  tween::MoveX(o, 10.f, 1.f);
  Frames(30);
  // OutQuad at half time is 1 - 0.5 * 0.5 = 0.75, so x is 7.5; a linear default would give 5.
  EXPECT_NEAR(o->Position().x, 7.5f, 1e-3f);
}

// --- delays and start values

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
  Object* o = eng::CreateObject("o");
  tween::MoveX(o, 10.f, 1.f).SetDelay(0.5f).SetEase(Ease::Linear);
  Frames(15);
  // The game moves the object during the delay; the tween must not fight it.
  o->localPosition.x = 4.f;
  // Completes the 30 frames of delay. The position is still the 4 set by hand, so the tween has
  // written nothing so far.
  Frames(15);
  EXPECT_NEAR(o->Position().x, 4.f, 1e-4f);
  Frames(30);
  // Half way from 4 to 10 is 7. A start read when the tween was made would have been 0 and would
  // give 5 here.
  EXPECT_NEAR(o->Position().x, 7.f, 1e-3f);
  Frames(30);
  EXPECT_FLOAT_EQ(o->Position().x, 10.f);
}

// 0.2 s is 12 frames, but twelve float steps of 1/60 need not add up to exactly 0.2. The tween
// must still finish on frame 12, neither a frame early nor a frame late.
TEST_F(TweenTest, TweenEndsInTheFrameItIsDue) {
  Object* o = eng::CreateObject("o");
  int done = 0;
  TweenRef t = tween::Scale(o, 2.f, 0.2f).OnComplete([&] { ++done; });
  Frames(11);
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(t.IsActive());
  Frames(1);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(o->localScale, (Vec3{2, 2, 2}));
}

// --- loops

TEST_F(TweenTest, YoyoPulseEndsAtStartScaleAfterBothLegs) {
  Object* o = eng::CreateObject("o");
  int done = 0;
  tween::Scale(o, 1.1f, 0.2f).SetLoops(2, Loop::Yoyo).OnComplete([&] { ++done; });
  // End of the first leg: with two Yoyo loops the duration of 0.2 s is that of one leg, so the
  // whole pulse takes 24 frames.
  Frames(12);
  EXPECT_NEAR(o->localScale.x, 1.1f, 1e-5f);
  Frames(6);
  EXPECT_GT(o->localScale.x, 1.f);
  EXPECT_LT(o->localScale.x, 1.1f);
  // Frame 23 of 24, the last one on which the callback must not have fired.
  Frames(5);
  EXPECT_EQ(done, 0);
  Frames(1);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(o->localScale, Vec3::One());
  // Runs on past the end to show that a finished tween does not fire a second time.
  Frames(30);
  EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, RestartLoopsReplayFromStartAndCarryLeftoverTime) {
  Object* o = eng::CreateObject("o");
  int done = 0;
  tween::MoveX(o, 10.f, 1.f).SetEase(Ease::Linear).SetLoops(3, Loop::Restart).OnComplete([&] { ++done; });
  // Steps of 0.4 s cross loop ends; the time past an end counts in the next loop.
  const float expected[] = {4, 8, 2, 6, 0, 4, 8};
  // The elapsed times are 0.4, 0.8, 1.2 and so on. At 1.2 s the second loop is 0.2 s old, so x is
  // 2 and not 0. At 2.0 s, right on a loop end, the value shown is the start of the next loop.
  for (float x : expected) {
    eng::E().Step(0.4f);
    EXPECT_NEAR(o->Position().x, x, 1e-3f);
  }
  EXPECT_EQ(done, 0);
  // This step reaches 3.2 s, past the three loops. The leftover 0.2 s has no loop to go to, so x
  // stays on the target and the callback fires.
  eng::E().Step(0.4f);
  EXPECT_FLOAT_EQ(o->Position().x, 10.f);
  EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, EndlessTweenRunsOnAndCompleteStopsItWhereItStands) {
  Object* o = eng::CreateObject("o");
  int done = 0;
  TweenRef spin = tween::LocalRotate(o, {0, 0, -360}, 2.f, RotateMode::Beyond360)
                      .SetEase(Ease::Linear)
                      .SetLoops(-1, Loop::Restart)
                      .OnComplete([&] { ++done; });
  Frames(300);  // 2.5 loops
  EXPECT_TRUE(spin.IsActive());
  EXPECT_NEAR(o->localEuler.z, -180.f, 0.05f);
  // An endless tween has no final value to jump to, so Complete just ends it. OnComplete stays
  // silent too, unlike with a finite tween.
  spin.Complete();
  EXPECT_FALSE(spin.IsActive());
  EXPECT_NEAR(o->localEuler.z, -180.f, 0.05f);
  EXPECT_EQ(done, 0);
  Frames(10);
  EXPECT_NEAR(o->localEuler.z, -180.f, 0.05f);
}

// --- kill and complete

struct StopCase {
  const char* name;
  // Every stop function takes both the handle and the object, so calls by handle, by target and on
  // all tweens fit one table. The lambdas capture nothing, which lets them convert to a plain
  // function pointer.
  void (*stop)(TweenRef, Object*);
  bool jumpsToEnd;
};

// Each way of stopping is tried on the same half-finished move. Those that complete must put x on
// 10 and fire once; those that only kill must leave x where it was and never fire.
TEST_F(TweenTest, KillLeavesTargetAndCompleteJumpsToEndFiringOnce) {
  const StopCase cases[] = {
      {"handle Kill", [](TweenRef t, Object*) { t.Kill(); }, false},
      {"handle Kill(true)", [](TweenRef t, Object*) { t.Kill(true); }, true},
      {"handle Complete", [](TweenRef t, Object*) { t.Complete(); }, true},
      {"Kill(target)", [](TweenRef, Object* o) { EXPECT_EQ(tween::Kill(o), 1); }, false},
      {"Kill(target, true)", [](TweenRef, Object* o) { EXPECT_EQ(tween::Kill(o, true), 1); }, true},
      {"Complete(target)", [](TweenRef, Object* o) { EXPECT_EQ(tween::Complete(o), 1); }, true},
      {"KillAllOn", [](TweenRef, Object* o) { EXPECT_EQ(tween::KillAllOn(o), 1); }, false},
      {"KillAll", [](TweenRef, Object*) { tween::KillAll(); }, false},
      {"KillAll(true)", [](TweenRef, Object*) { tween::KillAll(true); }, true},
      {"CompleteAll", [](TweenRef, Object*) { tween::CompleteAll(); }, true},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    eng::E().Reset();
    Object* o = eng::CreateObject("o");
    int done = 0;
    TweenRef t = tween::MoveX(o, 10.f, 1.f).SetEase(Ease::Linear).OnComplete([&] { ++done; });
    Frames(30);
    const float mid = o->Position().x;
    ASSERT_NEAR(mid, 5.f, 1e-3f);
    c.stop(t, o);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(tween::IsTweening(o));
    // The killed case is compared exactly with the position read before the stop, so even one
    // extra step of the tween would fail.
    EXPECT_EQ(o->Position().x, c.jumpsToEnd ? 10.f : mid);
    EXPECT_EQ(done, c.jumpsToEnd ? 1 : 0);
    // The handle of a finished tween does nothing any more.
    t.Complete();
    // The move had 30 frames left; running 60 would expose a tween that was only marked as
    // stopped.
    Frames(60);
    EXPECT_EQ(o->Position().x, c.jumpsToEnd ? 10.f : mid);
    EXPECT_EQ(done, c.jumpsToEnd ? 1 : 0);
  }
}

struct FinalCase {
  const char* name;
  int loops;
  Loop type;
  float final;
};

TEST_F(TweenTest, CompleteLandsOnTheFinalValueOfItsLoops) {
  const FinalCase cases[] = {
      {"once", 1, Loop::Restart, 3.f},
      {"restart x2", 2, Loop::Restart, 3.f},
      {"yoyo x2 back at start", 2, Loop::Yoyo, 1.f},
      {"yoyo x3 out", 3, Loop::Yoyo, 3.f},
  };
  for (const FinalCase& c : cases) {
    SCOPED_TRACE(c.name);
    eng::E().Reset();
    Object* o = eng::CreateObject("o");
    int done = 0;
    TweenRef t = tween::Scale(o, 3.f, 1.f).SetLoops(c.loops, c.type).OnComplete([&] { ++done; });
    Frames(20);
    // Comes after 20 of the 60 frames of the first loop, so the landing value has to be worked out
    // from the loop count and type. Two Yoyo legs end back at 1, three end out at 3.
    t.Complete();
    EXPECT_EQ(o->localScale.x, c.final);
    EXPECT_EQ(done, 1);
  }
}

TEST_F(TweenTest, CompleteBeforeTheDelayEndsStillJumpsToTheEnd) {
  Object* o = eng::CreateObject("o");
  int done = 0;
  tween::MoveY(o, -2.f, 0.5f).SetDelay(1.f).OnComplete([&] { ++done; });
  Frames(10);
  // Only 10 of the 60 delay frames have passed, so by the rule that starts are read when the delay
  // ends, the tween has no start value yet. The jump must work from the target alone.
  EXPECT_EQ(tween::Complete(o), 1);
  EXPECT_EQ(o->Position().y, -2.f);
  EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, OldHandleDoesNotTouchALaterTween) {
  Object* o = eng::CreateObject("o");
  TweenRef first = tween::MoveX(o, 1.f, 0.1f);
  Frames(10);
  ASSERT_FALSE(first.IsActive());
  TweenRef second = tween::MoveX(o, 5.f, 1.f);
  // The first tween ended after 6 frames and its handle is stale. Neither this nor the settings on
  // the next line may reach the second tween, though both act on the same object.
  first.Kill();
  first.SetLoops(-1).SetDelay(3.f);
  EXPECT_TRUE(second.IsActive());
  eng::E().Reset();
  Object* p = eng::CreateObject("p");
  TweenRef third = tween::MoveX(p, 5.f, 1.f);
  // These handles come from before the reset. If ids began again from the same number, killing
  // through them would hit the third tween, so ids must differ across a reset as well.
  second.Kill();
  first.Kill();
  EXPECT_TRUE(third.IsActive());
  EXPECT_NE(third.Id(), second.Id());
  EXPECT_EQ(tween::Count(), 1u);
}

// --- pause and time

TEST_F(TweenTest, PauseAllHoldsTweensWhileTimersRunOn) {
  Object* o = eng::CreateObject("o");
  bool fired = false;
  tween::MoveX(o, 10.f, 1.f).SetEase(Ease::Linear);
  // Due on frame 30, which is 15 frames into the pause, so it fires in time only if timers ignore
  // the pause.
  eng::timer::After(o, 0.5f, [&] { fired = true; });
  Frames(15);
  tween::PauseAll();
  const float held = o->Position().x;
  EXPECT_NEAR(held, 2.5f, 1e-3f);
  // A tween started during the pause runs.
  Object* q = eng::CreateObject("q");
  tween::MoveX(q, 1.f, 0.25f);
  Frames(30);
  EXPECT_EQ(o->Position().x, held);
  EXPECT_TRUE(fired);
  EXPECT_EQ(q->Position().x, 1.f);
  EXPECT_TRUE(tween::IsTweening(o));
  tween::PlayAll();
  // 15 frames ran before the pause, so these 44 make 59 of 60 and the next frame is the last. The
  // time spent paused must not count.
  Frames(44);
  EXPECT_LT(o->Position().x, 10.f);
  Frames(1);
  EXPECT_FLOAT_EQ(o->Position().x, 10.f);
}

TEST_F(TweenTest, UnscaledTweenRunsAtTimeScaleZero) {
  Object* a = eng::CreateObject("a");
  Object* b = eng::CreateObject("b");
  tween::MoveX(a, 1.f, 0.5f);
  tween::MoveX(b, 1.f, 0.5f).SetUnscaled();
  // Zero makes scaled time stand still while the engine goes on stepping, so only the tween marked
  // as unscaled can move.
  eng::E().clock.timeScale = 0.f;
  Frames(30);
  EXPECT_EQ(a->Position().x, 0.f);
  EXPECT_EQ(b->Position().x, 1.f);
}

// --- integer rolls

TEST_F(TweenTest, IntegerRollPassesThroughIntermediatesAndRestartsFromShownValue) {
  Object* label = eng::CreateObject("score");
  int shown = 0;
  std::vector<int> seen;
  // Getter and setter share one variable, which plays the part of the label: what the setter wrote
  // last is what the next roll's getter reads as its start.
  auto get = [&] { return shown; };
  auto set = [&](int v) {
    shown = v;
    seen.push_back(v);
  };
  tween::ToInt(label, get, set, 100, 1.f).SetEase(Ease::Linear);
  Frames(30);
  ASSERT_GE(seen.size(), 30u);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
  EXPECT_NEAR(shown, 50, 1);
  // The first linear step of 100 over 60 frames is about 1.7, so the first value written already
  // differs from the start but is still small.
  EXPECT_GT(seen.front(), 0);
  EXPECT_LT(seen.front(), 5);

  // A new roll starts from the value on the label at that moment, not from the old target.
  EXPECT_EQ(tween::Kill(label), 1);
  // About 50 here. The next roll then gains roughly 150 / 60 = 2.5 in its first frame, hence the
  // limit of from + 3 below.
  const int from = shown;
  seen.clear();
  tween::ToInt(label, get, set, 200, 1.f).SetEase(Ease::Linear);
  Frames(1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_GE(seen[0], from);
  EXPECT_LE(seen[0], from + 3);
  Frames(59);
  EXPECT_EQ(shown, 200);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
  EXPECT_GT(seen.size(), 50u);
}

TEST_F(TweenTest, FloatValueTweenUsesGetterAtStartAndSetterEachStep) {
  Object* owner = eng::CreateObject("owner");
  float v = 2.f;
  int sets = 0;
  tween::To(
      owner, [&] { return v; },
      [&](float x) {
        v = x;
        ++sets;
      },
      4.f, 0.5f)
      .SetEase(Ease::Linear);
  Frames(15);
  EXPECT_NEAR(v, 3.f, 1e-3f);
  Frames(15);
  EXPECT_EQ(v, 4.f);
  // One call per frame for 0.5 s: no extra call writes the start value, and none repeats the final
  // one.
  EXPECT_EQ(sets, 30);
  EXPECT_FALSE(tween::IsTweening(owner));
}

// --- rotation

struct RotateCase {
  const char* name;
  RotateMode mode;
  // Angles about z in degrees: where the object stands, the target passed in, the angle at half
  // time with a linear ease, and the exact angle at the end.
  float start, end, mid, final;
};

// The midpoint tells which way the turn went. Fast from 0 to 270 goes back by 90 and passes -45,
// while a turn through the whole difference would pass 135. An exact half turn, 180 to 0 in Fast
// mode, goes upwards through 270.
TEST_F(TweenTest, RotationTurnsTheShortWayOrThroughTheWholeDifference) {
  const RotateCase cases[] = {
      {"fast over zero", RotateMode::Fast, 350, 10, 360, 10},
      {"fast back over zero", RotateMode::Fast, 10, 350, 0, 350},
      {"fast three quarters is a quarter back", RotateMode::Fast, 0, 270, -45, 270},
      {"fast half turn goes forward", RotateMode::Fast, 180, 0, 270, 0},
      {"whole: full spin backwards", RotateMode::Beyond360, 0, -360, -180, -360},
      {"whole: 270 to 360 is a quarter", RotateMode::Beyond360, 270, 360, 315, 360},
      {"whole: two turns", RotateMode::Beyond360, 0, 720, 360, 720},
      {"whole: 360 reads as 0, no motion", RotateMode::Beyond360, 360, 0, 0, 0},
  };
  for (const RotateCase& c : cases) {
    SCOPED_TRACE(c.name);
    eng::E().Reset();
    Object* o = eng::CreateObject("o");
    o->localEuler = {0, 0, c.start};
    tween::LocalRotate(o, {0, 0, c.end}, 1.f, c.mode).SetEase(Ease::Linear);
    Frames(30);
    EXPECT_NEAR(o->localEuler.z, c.mid, 0.01f);
    Frames(30);
    // The end angle is the target as it was passed in, compared exactly. Fast from 350 to 10
    // passes 360 on its way yet must read 10 at the end, not 370.
    EXPECT_EQ(o->localEuler.z, c.final);
  }
}

TEST_F(TweenTest, RotateSetsWorldRotationAndLocalRotateTheLocalOne) {
  Object* parent = eng::CreateObject("parent");
  parent->localEuler = {0, 0, 30};
  Object* a = eng::CreateObject("a", parent);
  Object* b = eng::CreateObject("b", parent);
  tween::Rotate(a, {0, 0, 90}, 0.5f);
  tween::LocalRotate(b, {0, 0, 90}, 0.5f);
  Frames(30);
  EXPECT_FLOAT_EQ(a->Euler().z, 90.f);
  // The world angle is the parent's 30 plus the local one, so a world target of 90 leaves 60
  // locally.
  EXPECT_FLOAT_EQ(a->localEuler.z, 60.f);
  EXPECT_FLOAT_EQ(b->localEuler.z, 90.f);
}

TEST_F(TweenTest, MoveActsOnWorldPositionAndLocalMoveOnLocalPosition) {
  Object* parent = eng::CreateObject("parent");
  parent->localPosition = {5, 1, 0};
  Object* a = eng::CreateObject("a", parent);
  Object* b = eng::CreateObject("b", parent);
  Object* c = eng::CreateObject("c", parent);
  tween::Move(a, {10, 10, -2}, 0.5f);
  tween::LocalMove(b, {10, 10, -2}, 0.5f);
  tween::MoveX(c, 7.f, 0.5f);
  tween::MoveY(c, 4.f, 0.5f);
  tween::MoveZ(c, -1.f, 0.5f);
  Frames(30);
  EXPECT_EQ(a->Position(), (Vec3{10, 10, -2}));
  // The world target minus the parent's offset: 10 - 5, 10 - 1 and -2 - 0.
  EXPECT_EQ(a->localPosition, (Vec3{5, 9, -2}));
  EXPECT_EQ(b->localPosition, (Vec3{10, 10, -2}));
  // Axis tweens of one object run side by side without undoing each other.
  EXPECT_EQ(c->Position(), (Vec3{7, 4, -1}));
}

// --- shake

TEST_F(TweenTest, ShakeWobblesWithinStrengthEndsAtStartAndLeavesGameRandomAlone) {
  // Does one full shake and returns the z angle of each frame, so that two runs can be compared.
  // It makes its own object, and the caller resets the engine in between.
  auto run = [] {
    Object* o = eng::CreateObject("o");
    o->localEuler = {0, 0, 45};
    // A copy of the generator's state, taken before the shake is made so that draws during
    // creation would be noticed as well as those during the steps.
    const eng::Random before = eng::E().random;
    tween::ShakeRotation(o, 1.5f, {0, 0, 10}, 10, 90);
    std::vector<float> zs;
    float maxOff = 0;
    // 90 frames are the full 1.5 s, so the exact checks after the loop see the finished shake.
    for (int i = 0; i < 90; ++i) {
      eng::E().Step(kFrame);
      zs.push_back(o->localEuler.z);
      maxOff = std::max(maxOff, std::abs(o->localEuler.z - 45.f));
      // The strength about x is 0, so that axis must not move at all.
      EXPECT_EQ(o->localEuler.x, 0.f);
    }
    EXPECT_GT(maxOff, 2.f);
    EXPECT_LE(maxOff, 10.f);
    EXPECT_EQ(o->localEuler.z, 45.f);
    EXPECT_FALSE(tween::IsTweening(o));
    // The game's generator is exactly where it was.
    eng::Random copy = before;
    // Drawing one number from each compares the states: had the shake drawn from the game's
    // generator, the two would be out of step.
    EXPECT_EQ(eng::E().random.Next(), copy.Next());
    return zs;
  };
  const std::vector<float> first = run();
  // Several kicks, changing direction: count the turning points of the curve.
  int turns = 0;
  // Two neighbouring differences of opposite sign have a negative product, which marks a peak or a
  // valley.
  for (size_t i = 2; i < first.size(); ++i)
    if ((first[i] - first[i - 1]) * (first[i - 1] - first[i - 2]) < 0) ++turns;
  EXPECT_GE(turns, 5);
  eng::E().Reset();
  // The curves must match exactly after a reset, so a shake may not depend on outside randomness
  // or on time of day.
  EXPECT_EQ(run(), first);
}

// --- colours, fills, anchors

TEST_F(TweenTest, ComponentTweensChangeTheirPropertyAndAreKilledByComponent) {
  Object* o = eng::CreateObject("o");
  auto* spr = o->AddComponent<eng::Sprite>();
  auto* img = o->AddComponent<eng::Image>();
  auto* txt = o->AddComponent<eng::UIText>();
  auto* lab = o->AddComponent<eng::TextLabel>();
  auto* rt = o->AddComponent<eng::RectTransform>();
  // Three different colour parts and full alpha let the check after the Fade show that only alpha
  // changed. The y of 4 in the anchored position does the same for AnchorPosX.
  img->color = {0.2f, 0.4f, 0.6f, 1.f};
  img->fillAmount = 0;
  rt->anchoredPosition = {3, 4};
  tween::ColorTo(spr, {1, 0, 0, 0.5f}, 0.5f);
  tween::Fade(img, 0.f, 0.5f);
  tween::FillAmount(img, 0.75f, 0.5f);
  tween::ColorTo(txt, {0, 1, 0, 1}, 0.5f);
  tween::Fade(lab, 0.25f, 0.5f);
  tween::AnchorPosX(rt, 10.f, 0.5f);
  // This tween belongs to the object, the ones before it to its components. The two IsTweening
  // checks ask for each kind by its own target.
  tween::MoveX(o, 3.f, 0.5f);
  EXPECT_TRUE(tween::IsTweening(spr));
  EXPECT_TRUE(tween::IsTweening(o));
  Frames(30);
  EXPECT_EQ(spr->color, (eng::Color{1, 0, 0, 0.5f}));
  EXPECT_EQ(img->color, (eng::Color{0.2f, 0.4f, 0.6f, 0.f}));
  EXPECT_EQ(img->fillAmount, 0.75f);
  EXPECT_EQ(txt->color, (eng::Color{0, 1, 0, 1}));
  EXPECT_EQ(lab->color.a, 0.25f);
  EXPECT_EQ(rt->anchoredPosition, (eng::Vec2{10, 4}));

  // Killing by component leaves the object's own tweens running; KillAllOn takes all.
  tween::ColorTo(spr, {0, 0, 1, 1}, 1.f);
  tween::AnchorPos(rt, {0, 0}, 1.f);
  tween::Scale(o, 2.f, 1.f);
  EXPECT_EQ(tween::Kill(spr), 1);
  EXPECT_TRUE(tween::IsTweening(o));
  EXPECT_TRUE(tween::IsTweening(rt));
  // The sprite's tween is already gone, so two are left: the anchor tween found through the
  // component and the scale tween on the object itself.
  EXPECT_EQ(tween::KillAllOn(o), 2);
  EXPECT_EQ(tween::Count(), 0u);
}

// --- lifetime

TEST_F(TweenTest, DestroyedTargetKillsItsTweensWithoutFiring) {
  Object* o = eng::CreateObject("o");
  Object* child = eng::CreateObject("child", o);
  auto* spr = child->AddComponent<eng::Sprite>();
  int fired = 0;
  // One counter serves all the tweens, the sequence and its callback, so a single check for 0
  // covers every way of firing.
  auto count = [&] { ++fired; };
  TweenRef move = tween::MoveX(o, 5.f, 0.5f).OnComplete(count);
  TweenRef fade = tween::Fade(spr, 0.f, 0.5f).OnComplete(count);
  float v = 0;
  TweenRef value = tween::To(
                       child, [&] { return v; }, [&](float x) { v = x; }, 1.f, 0.5f)
                       .OnComplete(count);
  eng::Sequence seq(o);
  seq.AppendInterval(0.2f).AppendCallback(count).OnComplete(count);
  // Stops well before the sequence's callback at 0.2 s, or frame 12, so nothing has a reason to
  // have fired before the destroy.
  Frames(5);
  const float vAtDestroy = v;
  eng::Destroy(o);  // child goes with it
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(fade.IsActive());
  EXPECT_FALSE(value.IsActive());
  EXPECT_FALSE(seq.Ref().IsActive());
  Frames(60);
  EXPECT_EQ(fired, 0);
  // The value tween writes to a local variable and not to the object, so this proves that the
  // owner's death also stops the setter.
  EXPECT_EQ(v, vAtDestroy);
  EXPECT_EQ(tween::Count(), 0u);
}

TEST_F(TweenTest, SequenceGoesOnWhenOneChildTargetIsDestroyed) {
  Object* owner = eng::CreateObject("owner");
  Object* a = eng::CreateObject("a");
  Object* b = eng::CreateObject("b");
  int childDone = 0, seqDone = 0;
  eng::Sequence seq(owner);
  // The sequence belongs to a third object, so destroying a takes away one of its parts but not
  // its owner.
  seq.Append(tween::MoveX(a, 1.f, 0.5f).OnComplete([&] { ++childDone; }))
      .Join(tween::MoveX(b, 1.f, 0.5f).OnComplete([&] { ++childDone; }))
      .OnComplete([&] { ++seqDone; });
  Frames(10);
  eng::Destroy(a);
  Frames(20);
  EXPECT_EQ(b->Position().x, 1.f);
  // Only b's callback counts. The dead part neither fires nor keeps the sequence from reaching its
  // end at 0.5 s.
  EXPECT_EQ(childDone, 1);
  EXPECT_EQ(seqDone, 1);
}

// --- changes made by callbacks during a step

TEST_F(TweenTest, CallbacksMayKillAndCreateTweensDuringAStep) {
  Object* a = eng::CreateObject("a");
  Object* b = eng::CreateObject("b");
  Object* c = eng::CreateObject("c");
  int bDone = 0;
  // Declared ahead of the tweens because the callback captures both handles by reference: they are
  // filled in only after it is built or while it runs.
  TweenRef later;
  TweenRef created;
  tween::MoveX(a, 1.f, 0.25f).OnComplete([&] {
    later.Kill();
    created = tween::MoveX(c, 10.f, 1.f).SetEase(Ease::Linear);
    tween::KillAll();
  });
  later = tween::MoveX(b, 1.f, 0.25f).OnComplete([&] { ++bDone; });
  Frames(15);
  EXPECT_EQ(a->Position().x, 1.f);
  // Both moves are due on frame 15, but a's was made first and its callback kills this one before
  // its last step. So b stays where frame 14 left it.
  EXPECT_LT(b->Position().x, 1.f);
  EXPECT_EQ(bDone, 0);
  EXPECT_FALSE(later.IsActive());
  // KillAll from the callback ends every tween that exists, the one just made included.
  EXPECT_FALSE(created.IsActive());
  EXPECT_EQ(c->Position().x, 0.f);
  EXPECT_EQ(tween::Count(), 0u);
}

TEST_F(TweenTest, TweenCreatedInACallbackStartsWithTheNextStep) {
  Object* a = eng::CreateObject("a");
  Object* c = eng::CreateObject("c");
  std::vector<std::string> log;
  tween::MoveX(a, 1.f, 0.25f).OnComplete([&] {
    log.push_back("a done");
    // Chained on the same target, the way the game follows one move with another.
    tween::MoveX(a, 0.f, 0.25f).OnComplete([&] { log.push_back("a back"); });
    tween::MoveX(c, 10.f, 1.f).SetEase(Ease::Linear);
  });
  Frames(15);
  ASSERT_EQ(log, std::vector<std::string>{"a done"});
  // The new tween was made within frame 15 and must not be stepped in that same frame.
  EXPECT_EQ(c->Position().x, 0.f);
  EXPECT_EQ(a->Position().x, 1.f);
  Frames(1);
  // One linear step of 10 over 60 frames, which confirms that the new tween lost no frame after
  // the one it was made in.
  EXPECT_NEAR(c->Position().x, 10.f / 60.f, 1e-4f);
  Frames(14);
  EXPECT_EQ(log, (std::vector<std::string>{"a done", "a back"}));
  EXPECT_EQ(a->Position().x, 0.f);
}

TEST_F(TweenTest, OnCompleteThatKillsEverythingOrDestroysItsTargetIsSafe) {
  Object* a = eng::CreateObject("a");
  Object* b = eng::CreateObject("b");
  int done = 0;
  TweenRef self = tween::Scale(a, 2.f, 0.1f);
  // The callback is added in a second statement because it uses self, which has to hold the handle
  // before the tween can complete.
  self.OnComplete([&] {
    ++done;
    // This tween is already completing, so asking it to complete again must not call the callback
    // a second time; that would recurse.
    self.Kill(true);
    // Finishes b's tween from inside a's callback and adds the second count. It has to come before
    // the Destroy calls, because a destroyed target kills its tweens without firing.
    tween::CompleteAll();
    eng::Destroy(a);
    eng::Destroy(b);
  });
  tween::Scale(b, 3.f, 1.f).OnComplete([&] { ++done; });
  Frames(6);
  // b's tween was completed by the callback (one firing), a's fired once.
  EXPECT_EQ(done, 2);
  Frames(60);
  EXPECT_EQ(done, 2);
  EXPECT_EQ(tween::Count(), 0u);
}

// --- sequences

TEST_F(TweenTest, SequencePlacesTweensAndCallbacksOnOneTimeline) {
  Object* a = eng::CreateObject("a");
  Object* b = eng::CreateObject("b");
  Object* c = eng::CreateObject("c");
  Object* owner = eng::CreateObject("owner");
  std::vector<std::pair<std::string, int64_t>> log;
  // Builds a callback that logs its label with the current frame number, so both the order and the
  // exact frame of each event can be compared. The label is captured by value because the
  // parameter is gone by the time the callback runs.
  auto note = [&](const char* what) {
    return [&log, what] { log.emplace_back(what, eng::E().clock.frameCount); };
  };
  eng::Sequence seq(owner);
  seq.Append(tween::MoveX(a, 10.f, 1.f).SetEase(Ease::Linear))              // 0 .. 1
      .Join(tween::MoveY(a, 5.f, 0.5f).SetEase(Ease::Linear))               // 0 .. 0.5
      .AppendInterval(0.5f)                                                 // 1 .. 1.5
      .AppendCallback(note("callback at 1.5"))                              // 1.5
      .Append(tween::LocalMoveX(b, 3.f, 0.5f).SetEase(Ease::Linear))        // 1.5 .. 2
      .Insert(0.25f, tween::Scale(c, 2.f, 0.25f).SetEase(Ease::Linear))     // 0.25 .. 0.5
      .Join(tween::LocalMoveY(c, 1.f, 0.5f).SetEase(Ease::Linear))          // 0.25 .. 0.75
      .InsertCallback(0.75f, note("inserted at 0.75"))
      .OnComplete(note("done"));
  // The last appended move runs from 1.5 to 2 s. The items placed with Insert end earlier and do
  // not lengthen the timeline.
  EXPECT_FLOAT_EQ(seq.Duration(), 2.f);
  // The placed tweens no longer run on their own.
  EXPECT_FALSE(tween::IsTweening(b));

  Frames(15);  // 0.25
  EXPECT_NEAR(a->Position().x, 2.5f, 1e-3f);
  EXPECT_NEAR(a->Position().y, 2.5f, 1e-3f);
  // The scale tween has just reached its start at 0.25 s, so it still shows 1.
  EXPECT_NEAR(c->localScale.x, 1.f, 1e-4f);
  Frames(15);  // 0.5
  EXPECT_NEAR(a->Position().x, 5.f, 1e-3f);
  EXPECT_EQ(a->Position().y, 5.f);
  EXPECT_EQ(c->localScale.x, 2.f);
  // Join after Insert starts with the inserted tween at 0.25 s, not with the last appended one. At
  // 0.5 s this half-second move is therefore half done.
  EXPECT_NEAR(c->localPosition.y, 0.5f, 1e-3f);
  EXPECT_EQ(b->localPosition.x, 0.f);
  Frames(45);  // 1.25
  EXPECT_EQ(a->Position().x, 10.f);
  EXPECT_EQ(c->localPosition.y, 1.f);
  EXPECT_EQ(b->localPosition.x, 0.f);
  Frames(30);  // 1.75
  EXPECT_NEAR(b->localPosition.x, 1.5f, 1e-3f);
  Frames(15);  // 2.0
  EXPECT_EQ(b->localPosition.x, 3.f);
  const std::vector<std::pair<std::string, int64_t>> expected = {
      {"inserted at 0.75", 45}, {"callback at 1.5", 90}, {"done", 120}};
  // The frames are the times multiplied by 60: 0.75 s is frame 45, 1.5 s is 90 and 2 s is 120. The
  // inserted callback comes first although it was placed last.
  EXPECT_EQ(log, expected);
  EXPECT_FALSE(seq.Ref().IsActive());
  EXPECT_EQ(tween::Count(), 0u);
}

TEST_F(TweenTest, SequenceChildReadsItsStartWhenItsTurnComes) {
  Object* a = eng::CreateObject("a");
  eng::Sequence seq(a);
  seq.Append(tween::MoveX(a, 10.f, 1.f).SetEase(Ease::Linear))
      .Append(tween::MoveX(a, 0.f, 1.f).SetEase(Ease::Linear).SetDelay(0.5f));
  // The delay of a placed tween takes up room on the timeline: 1 + 0.5 + 1 = 2.5.
  EXPECT_FLOAT_EQ(seq.Duration(), 2.5f);
  Frames(75);  // 1.25: the second is in its delay
  EXPECT_EQ(a->Position().x, 10.f);
  Frames(60);  // 2.25
  // The second move sets off at 1.5 s, so at 2.25 s it is three quarters of the way from 10 to 0.
  // Had it read its start when the sequence was built, x would have been 0 throughout.
  EXPECT_NEAR(a->Position().x, 2.5f, 1e-3f);
}

TEST_F(TweenTest, LoopingSequenceReplaysFromTheValuesItWasBuiltWith) {
  Object* a = eng::CreateObject("a");
  int callbacks = 0, done = 0;
  eng::Sequence seq(a);
  seq.Append(tween::MoveX(a, 10.f, 1.f).SetEase(Ease::Linear))
      .Append(tween::MoveY(a, 4.f, 1.f).SetEase(Ease::Linear))
      .AppendCallback([&] { ++callbacks; })
      .SetLoops(3, Loop::Restart)
      .OnComplete([&] { ++done; });
  Frames(90);  // 1.5
  EXPECT_EQ(a->Position().x, 10.f);
  EXPECT_NEAR(a->Position().y, 2.f, 1e-3f);
  Frames(60);  // 2.5: second loop, half way through the first tween
  EXPECT_NEAR(a->Position().x, 5.f, 1e-3f);
  // The second loop has not come to the y move yet, but y is back at 0 from the 4 it ended the
  // first loop with. The restart puts back the values of all the children, not just those already
  // running again.
  EXPECT_EQ(a->Position().y, 0.f);
  EXPECT_EQ(callbacks, 1);
  // Brings the total to 360 frames, or 6 s: three loops of 2 s, each ending with one callback.
  Frames(210);  // 6.0
  EXPECT_EQ(a->Position(), (Vec3{10, 4, 0}));
  EXPECT_EQ(callbacks, 3);
  EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, YoyoSequenceRunsItsTimelineBackToTheStart) {
  Object* a = eng::CreateObject("a");
  std::vector<std::string> log;
  eng::Sequence seq(a);
  seq.Append(tween::MoveX(a, 10.f, 1.f).SetEase(Ease::Linear))
      .InsertCallback(0.5f, [&] { log.push_back("half"); })
      .SetLoops(2, Loop::Yoyo)
      .OnComplete([&] { log.push_back("done"); });
  Frames(90);  // 1.5: on the way back
  // The timeline is one second long, so at 1.5 s it stands at 0.5 s going backwards.
  EXPECT_NEAR(a->Position().x, 5.f, 1e-3f);
  Frames(30);
  EXPECT_EQ(a->Position().x, 0.f);
  // The callback at 0.5 s is passed twice, once on the way out and once on the way back, while the
  // sequence's OnComplete fires once after both legs.
  EXPECT_EQ(log, (std::vector<std::string>{"half", "half", "done"}));
}

TEST_F(TweenTest, LongFrameRunsSequenceItemsInTimelineOrder) {
  Object* a = eng::CreateObject("a");
  std::vector<std::string> log;
  eng::Sequence seq(a);
  // The move ends at 1 s, after the callback at 0.5 s although it was placed first.
  seq.Append(tween::MoveX(a, 1.f, 1.f).OnComplete([&] { log.push_back("move"); }))
      .InsertCallback(1.5f, [&] { log.push_back("1.5"); })
      .InsertCallback(0.5f, [&] { log.push_back("0.5"); })
      .AppendCallback([&] { log.push_back("end"); })
      .SetDelay(0.25f)
      .OnComplete([&] { log.push_back("done"); });
  // The sequence's own delay of 0.25 s is not part of its duration, unlike the delay of a child
  // tween.
  EXPECT_FLOAT_EQ(seq.Duration(), 1.5f);
  eng::E().Step(0.2f);
  EXPECT_TRUE(log.empty());
  // A single step crosses everything that is left. The items must still run by their time, and the
  // two at 1.5 s in the order in which they were placed.
  eng::E().Step(3.f);
  EXPECT_EQ(log, (std::vector<std::string>{"0.5", "move", "1.5", "end", "done"}));
  EXPECT_EQ(a->Position().x, 1.f);
}

TEST_F(TweenTest, KillingASequenceKillsItsTweensAndCompletingJumpsToItsEnd) {
  Object* o1 = eng::CreateObject("o1");
  Object* o2 = eng::CreateObject("o2");
  Object* a = eng::CreateObject("a");
  Object* b = eng::CreateObject("b");
  int fired = 0;
  // Makes the same two-part sequence for a given owner and target and hands the first child's
  // handle out through the reference, so a test can try to control that child directly.
  auto build = [&](Object* owner, Object* target, TweenRef& child) {
    eng::Sequence seq(owner);
    child = tween::MoveX(target, 4.f, 1.f).SetEase(Ease::Linear).OnComplete([&] { ++fired; });
    seq.Append(child).Append(tween::MoveY(target, 2.f, 1.f)).AppendCallback([&] { ++fired; });
    return seq;
  };
  TweenRef c1, c2;
  eng::Sequence s1 = build(o1, a, c1);
  eng::Sequence s2 = build(o2, b, c2);
  Frames(30);
  // A placed tween is driven by its sequence alone: its own handle and its target leave it be.
  c1.Kill();
  c1.Complete();
  // Returns 0 because a placed tween no longer counts as one of its target's own; it can be
  // reached through the sequence and its owner.
  EXPECT_EQ(tween::Kill(a), 0);
  EXPECT_TRUE(c1.IsActive());
  EXPECT_NEAR(a->Position().x, 2.f, 1e-3f);

  s1.Ref().Kill();
  EXPECT_FALSE(c1.IsActive());
  EXPECT_FALSE(tween::IsTweening(o1));

  int seqDone = 0;
  s2.OnComplete([&] { ++seqDone; });
  // Returns 1: the sequence counts as a single tween of its owner, whatever number of children it
  // holds.
  EXPECT_EQ(tween::Complete(o2), 1);
  // Both children are at their targets, also the y move, whose turn had not come at 0.5 s.
  EXPECT_EQ(b->Position(), (Vec3{4, 2, 0}));
  EXPECT_FALSE(c2.IsActive());
  EXPECT_EQ(seqDone, 1);
  // Only the sequence's own OnComplete fires when it is completed.
  EXPECT_EQ(fired, 0);
  Frames(120);
  EXPECT_NEAR(a->Position().x, 2.f, 1e-3f);
  // The killed sequence never got to its second child, so y is untouched even after another two
  // seconds.
  EXPECT_EQ(a->Position().y, 0.f);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(tween::Count(), 0u);
}

TEST_F(TweenTest, SequenceCallbackMayKillItsOwnSequence) {
  Object* a = eng::CreateObject("a");
  int after = 0;
  eng::Sequence seq(a);
  seq.AppendInterval(0.1f)
      .AppendCallback([&] { tween::Kill(a); })
      .AppendCallback([&] { ++after; })
      .Append(tween::MoveX(a, 5.f, 0.2f))
      .OnComplete([&] { ++after; });
  // One step covers the whole 0.3 s timeline, so the kill at 0.1 s happens while later items are
  // already due. The loop over the items has to notice it and leave out the rest, OnComplete
  // included.
  eng::E().Step(1.f);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(a->Position().x, 0.f);
  EXPECT_EQ(tween::Count(), 0u);
}

TEST_F(TweenTest, PausedSequenceHoldsItsChildren) {
  Object* a = eng::CreateObject("a");
  eng::Sequence seq(a);
  seq.Append(tween::MoveX(a, 1.f, 1.f).SetEase(Ease::Linear));
  Frames(30);
  tween::PauseAll();
  Frames(30);
  // Half a second of pause has gone by, yet x is where the first 30 frames left it. The child
  // takes its time from the sequence, so holding the sequence holds the child.
  EXPECT_NEAR(a->Position().x, 0.5f, 1e-3f);
  tween::PlayAll();
  Frames(30);
  EXPECT_EQ(a->Position().x, 1.f);
}

}  // namespace
