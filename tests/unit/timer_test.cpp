// Tests of one-shot delays and repeating named timers: time kinds, due frames, firing order
// in long frames, cancelling, owner lifetime and timers made inside callbacks.
#include "engine/timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"

namespace {

using eng::Object;
using eng::TimeKind;
namespace timer = eng::timer;

// One frame at 60 fps, so the delays below turn into frame counts: 0.1 s is 6 frames, 0.25 s is 15
// and 0.5 s is 30.
constexpr float kFrame = 1.f / 60.f;

// Adds nothing to Behaviour. It gives the tests a component that can own named timers, which are
// kept apart per component.
class Ticker : public eng::Behaviour {};

class TimerTest : public ::testing::Test {
 protected:
  // Timers and the clock live in the one global engine, so each test starts from a reset. The
  // tests compare absolute frame numbers and rely on the count starting again from zero.
  void SetUp() override { eng::E().Reset(); }
  void TearDown() override { eng::E().Reset(); }

  // Runs n frames of 1/60 s through the whole engine step.
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) eng::E().Step(kFrame);
  }
  // Read inside a callback, this is the number of the frame being stepped: a timer firing in the
  // first step sees 1, not 0.
  static int64_t Frame() { return eng::E().clock.frameCount; }
};

TEST_F(TimerTest, ScaledDelayWaitsForGameTimeUnscaledDoesNot) {
  Object* o = eng::CreateObject("o");
  int64_t scaledAt = -1, unscaledAt = -1;
  timer::After(o, 0.5f, [&] { scaledAt = Frame(); });
  timer::After(o, 0.5f, [&] { unscaledAt = Frame(); }, TimeKind::Unscaled);
  // With game time stopped, 60 frames add nothing to the scaled delay, while the unscaled one
  // still falls due at frame 30. Once time runs again the scaled delay needs its full 30 frames,
  // hence 60 + 30 = 90.
  eng::E().clock.timeScale = 0.f;
  Frames(60);
  EXPECT_EQ(unscaledAt, 30);
  EXPECT_EQ(scaledAt, -1);
  eng::E().clock.timeScale = 1.f;
  Frames(30);
  EXPECT_EQ(scaledAt, 90);
  // Half speed: 0.5 s of game time takes 60 frames.
  eng::E().clock.timeScale = 0.5f;
  int64_t slowAt = -1;
  timer::After(o, 0.5f, [&] { slowAt = Frame(); });
  // The delay starts at frame 90 and needs 60 frames at half speed, so it is due at 150; 70 frames
  // run on to 160.
  Frames(70);
  EXPECT_EQ(slowAt, 150);
}

struct DueCase {
  float delay;
  int frame;  // the frame at 60 fps in which delay seconds have passed
};

TEST_F(TimerTest, DelayFiresInTheFrameItFallsDue) {
  // Round delays are where float frame sums land a hair short.
  const DueCase cases[] = {{0.1f, 6}, {0.2f, 12}, {0.25f, 15}, {0.5f, 30}, {1.f, 60},
                           {1.5f, 90}, {2.f, 120}, {3.f, 180}, {0.f, 1}};
  for (const DueCase& c : cases) {
    SCOPED_TRACE(c.delay);
    // Each case is checked against a frame number counted from its own start, so the clock has to
    // go back to zero.
    eng::E().Reset();
    Object* o = eng::CreateObject("o");
    int64_t at = -1;
    timer::After(o, c.delay, [&] { at = Frame(); });
    // The five extra frames let a late firing be recorded with its real frame number, so a failure
    // shows how late it was and not just -1.
    Frames(c.frame + 5);
    EXPECT_EQ(at, c.frame);
  }
}

TEST_F(TimerTest, RepeatingTimerFiresFirstThenEveryInterval) {
  Object* o = eng::CreateObject("o");
  auto* t = o->AddComponent<Ticker>();
  std::vector<int64_t> frames;
  t->InvokeRepeating("StepTime", 2.f, 1.f, [&] { frames.push_back(Frame()); });
  EXPECT_TRUE(t->IsInvoking("StepTime"));
  Frames(300);
  // The first delay and the interval are separate: 2 s gives frame 120, then each 1 s adds 60. The
  // firing due exactly at the last frame, 300, is included.
  EXPECT_EQ(frames, (std::vector<int64_t>{120, 180, 240, 300}));
}

TEST_F(TimerTest, LongFrameFiresEveryDueTimeInOrder) {
  Object* o = eng::CreateObject("o");
  auto* t = o->AddComponent<Ticker>();
  std::vector<std::string> log;
  t->InvokeRepeating("A", 0.1f, 0.3f, [&] { log.push_back("A"); });
  t->InvokeRepeating("B", 0.2f, 0.3f, [&] { log.push_back("B"); });
  timer::After(o, 0.65f, [&] { log.push_back("C"); });
  timer::After(o, 0.45f, [&] { log.push_back("U"); }, TimeKind::Unscaled);
  // A at 0.1 0.4 0.7 1.0, B at 0.2 0.5 0.8, C at 0.65, U at 0.45 s.
  eng::E().Step(1.f);
  // Scaled and unscaled timers are merged into one order by due time, and a repeating timer fires
  // once for each interval the long step covers. A's firing due exactly at the end of the step,
  // 1.0 s, still belongs to it.
  EXPECT_EQ(log, (std::vector<std::string>{"A", "B", "A", "U", "B", "C", "A", "B", "A"}));
  log.clear();
  // The next firings keep to the same schedule: A at 1.3, B at 1.1 and 1.4.
  eng::E().Step(0.4f);
  EXPECT_EQ(log, (std::vector<std::string>{"B", "A", "B"}));
}

TEST_F(TimerTest, CancelInvokeStopsOnlyTheNamedTimer) {
  Object* o = eng::CreateObject("o");
  auto* t = o->AddComponent<Ticker>();
  auto* other = o->AddComponent<Ticker>();
  int a = 0, b = 0, c = 0;
  t->InvokeRepeating("A", 0.f, 0.1f, [&] { ++a; });
  t->InvokeRepeating("B", 0.f, 0.1f, [&] { ++b; });
  other->InvokeRepeating("A", 0.f, 0.1f, [&] { ++c; });
  Frames(6);
  // The first firing is due at 0 s and comes in frame 1, the second at 0.1 s in frame 6. The
  // interval runs from the due time, not from the frame that fired; otherwise the second would
  // come in frame 7.
  ASSERT_EQ(a, 2);
  t->CancelInvoke("A");
  EXPECT_FALSE(t->IsInvoking("A"));
  EXPECT_TRUE(t->IsInvoking("B"));
  EXPECT_TRUE(other->IsInvoking("A"));
  Frames(12);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 4);
  // By frame 18, 0.3 s have passed, so the timers left running have also fired at 0.2 and 0.3 s.
  // The other component's "A" is untouched by the cancel.
  EXPECT_EQ(c, 4);
  // Without a name, every timer of this component is cancelled, but not those of the other
  // component on the same object.
  t->CancelInvoke();
  Frames(12);
  EXPECT_EQ(b, 4);
  EXPECT_EQ(c, 6);
}

TEST_F(TimerTest, StartingANameAgainAddsASecondTimer) {
  Object* o = eng::CreateObject("o");
  auto* t = o->AddComponent<Ticker>();
  int n = 0;
  t->InvokeRepeating("Flash", 0.5f, 0.5f, [&] { ++n; });
  t->InvokeRepeating("Flash", 0.5f, 0.5f, [&] { ++n; });
  Frames(30);
  EXPECT_EQ(n, 2);
  // One cancel by name removes both timers that share it.
  t->CancelInvoke("Flash");
  Frames(60);
  EXPECT_EQ(n, 2);
}

TEST_F(TimerTest, DestroyedOwnerTimersNeverFire) {
  Object* o = eng::CreateObject("o");
  auto* t = o->AddComponent<Ticker>();
  int fired = 0;
  eng::TimerRef once = t->After(0.5f, [&] { ++fired; });
  eng::TimerRef real = timer::After(o, 0.5f, [&] { ++fired; }, TimeKind::Unscaled);
  t->InvokeRepeating("Tick", 0.25f, 0.25f, [&] { ++fired; });
  EXPECT_TRUE(once);
  // Ten frames are about 0.17 s, short of the earliest due time of 0.25 s, so nothing has fired
  // when the owner goes.
  Frames(10);
  eng::Destroy(o);
  // The handles turn inactive at the Destroy call itself, before another step runs.
  EXPECT_FALSE(once);
  EXPECT_FALSE(real);
  Frames(60);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(timer::Count(), 0u);
}

TEST_F(TimerTest, OwnerDestroyedByAnEarlierTimerInTheSameFrameStopsTheRest) {
  Object* o = eng::CreateObject("o");
  Object* killer = eng::CreateObject("killer");
  std::vector<std::string> log;
  timer::After(killer, 0.1f, [&] {
    log.push_back("kill");
    eng::Destroy(o);
  });
  timer::After(o, 0.2f, [&] { log.push_back("late"); });
  timer::After(o, 0.05f, [&] { log.push_back("early"); });
  // All three are due within this single step, so the owner must be checked before each firing and
  // not once per frame: "early" at 0.05 s runs, "kill" at 0.1 s destroys the owner, and "late" at
  // 0.2 s is dropped.
  eng::E().Step(1.f);
  EXPECT_EQ(log, (std::vector<std::string>{"early", "kill"}));
}

TEST_F(TimerTest, TimersMadeInACallbackStartNextFrame) {
  Object* o = eng::CreateObject("o");
  std::vector<std::string> log;
  timer::After(o, 0.1f, [&] {
    log.push_back("outer");
    timer::After(o, 0.f, [&] { log.push_back("inner now"); });
    timer::After(o, 0.3f, [&] { log.push_back("inner later"); });
  });
  eng::E().Step(1.f);
  EXPECT_EQ(log, (std::vector<std::string>{"outer"}));
  // The inner delays count from the end of the frame that made them, not from the outer timer's
  // due time. Counted from 0.1 s, the 0.3 s one would be due at 0.4 s and would already fire in
  // this step; instead it needs 0.2 + 0.1 s more.
  eng::E().Step(0.2f);
  EXPECT_EQ(log, (std::vector<std::string>{"outer", "inner now"}));
  eng::E().Step(0.1f);
  EXPECT_EQ(log, (std::vector<std::string>{"outer", "inner now", "inner later"}));
}

TEST_F(TimerTest, RepeatingTimerCancelledInItsOwnCallbackStopsThere) {
  Object* o = eng::CreateObject("o");
  auto* t = o->AddComponent<Ticker>();
  int n = 0;
  t->InvokeRepeating("Tick", 0.1f, 0.1f, [&] {
    if (++n == 3) t->CancelInvoke("Tick");
  });
  // Two seconds hold about twenty due times, so the cancel in the third callback must also stop
  // the firings still owed in this same step.
  eng::E().Step(2.f);
  EXPECT_EQ(n, 3);
  EXPECT_FALSE(t->IsInvoking("Tick"));
  eng::E().Step(2.f);
  EXPECT_EQ(n, 3);
}

TEST_F(TimerTest, CancelledHandleStaysCancelledAndDoesNotTouchOthers) {
  Object* o = eng::CreateObject("o");
  int a = 0, b = 0;
  eng::TimerRef ta = timer::After(o, 0.2f, [&] { ++a; });
  eng::TimerRef tb = timer::After(o, 0.2f, [&] { ++b; });
  ta.Cancel();
  EXPECT_FALSE(ta);
  EXPECT_TRUE(tb);
  Frames(12);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_FALSE(tb);
  tb.Cancel();  // finished: nothing happens
  eng::TimerRef tc = timer::After(o, 0.1f, [&] { ++a; });
  // A second cancel through the old handle must not reach the newer timer. Since tc also adds to
  // a, the count of 1 below shows that it still fired.
  ta.Cancel();
  Frames(6);
  EXPECT_EQ(a, 1);
  EXPECT_FALSE(tc);
}

TEST_F(TimerTest, HandleCopiesNameOneTimerAndAnEmptyHandleIsInactive) {
  Object* o = eng::CreateObject("o");
  eng::TimerRef none;
  EXPECT_FALSE(none.IsActive());
  EXPECT_FALSE(none);
  none.Cancel();  // nothing to cancel
  int fired = 0;
  eng::TimerRef t = timer::After(o, 0.1f, [&] { ++fired; });
  const eng::TimerRef copy = t;
  EXPECT_TRUE(copy.IsActive());
  EXPECT_EQ(static_cast<bool>(copy), copy.IsActive());
  eng::TimerRef other = copy;
  other.Cancel();  // a copy names the same timer
  EXPECT_FALSE(t.IsActive());
  EXPECT_FALSE(copy.IsActive());
  Frames(12);
  EXPECT_EQ(fired, 0);
}

TEST_F(TimerTest, ARepeatingHandleStaysActiveAcrossFiringsUntilCancelled) {
  Object* o = eng::CreateObject("o");
  auto* c = o->AddComponent<Ticker>();
  int n = 0;
  // Made through the free function with the component as owner, the timer is also found by name
  // through IsInvoking.
  eng::TimerRef r = timer::Repeat(c, "Tick", 0.1f, 0.1f, [&] { ++n; });
  // Thirteen frames are just past 0.2 s, which covers the firings at frames 6 and 12.
  Frames(13);
  EXPECT_EQ(n, 2);
  EXPECT_TRUE(r.IsActive());
  EXPECT_TRUE(c->IsInvoking("Tick"));
  r.Cancel();
  EXPECT_FALSE(r.IsActive());
  EXPECT_FALSE(c->IsInvoking("Tick"));
  Frames(30);
  EXPECT_EQ(n, 2);
}

}  // namespace
