// The start-up work behind the loading screen: its jobs run in order on the worker thread or in
// slices of the frames, its share done counts their weights (and the part done of a job made in
// steps), waits end when the share is reached, and a stop leaves the jobs not begun. And the pictures and clips kept in a real cache folder.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cctype>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "content/kept.h"
#include "content/paint.h"
#include "content/preload.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace {

using content::preload::Job;

TEST(PreloadTest, JobsRunInOrderAndTheShareDoneFollowsTheirWeights) {
  std::mutex m;
  std::vector<int> order;
  std::atomic<bool> release{false};
  auto record = [&](int k) {
    return [&, k] {
      if (k == 2)
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      const std::lock_guard<std::mutex> g(m);
      order.push_back(k);
    };
  };
  content::preload::Start({{record(0), 1}, {record(1), 3}, {record(2), 4}});
  // The first two (4 of 8) end; the third holds until released.
  content::preload::WaitFor(0.5f);
  EXPECT_FLOAT_EQ(content::preload::Progress(), 0.5f);
  release = true;
  content::preload::Finish();
  EXPECT_FLOAT_EQ(content::preload::Progress(), 1.f);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST(PreloadTest, NoWorkIsAllDoneAndZeroWeightsCountAsNone) {
  content::preload::Start({});
  EXPECT_FLOAT_EQ(content::preload::Progress(), 1.f);
  content::preload::WaitFor(1.f);  // returns at once
  int runs = 0;
  content::preload::Start({{[&] { ++runs; }, 0}, {[&] { ++runs; }, -2}});
  content::preload::Finish();
  EXPECT_EQ(runs, 2);
  EXPECT_FLOAT_EQ(content::preload::Progress(), 1.f);
}

TEST(PreloadTest, AStopLeavesTheJobsNotBegunAndAWaitForMoreThanIsLeftEnds) {
  std::atomic<int> runs{0};
  std::atomic<bool> started{false}, release{false};
  std::vector<Job> jobs;
  jobs.push_back({[&] {
                    started = true;
                    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    ++runs;
                  },
                  1});
  for (int k = 0; k < 5; ++k) jobs.push_back({[&] { ++runs; }, 1});
  content::preload::Start(std::move(jobs));
  while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::thread stopper([] { content::preload::Stop(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  release = true;
  stopper.join();
  EXPECT_EQ(runs, 1);  // the job under way ended; the others never began
  EXPECT_LT(content::preload::Progress(), 1.f);
  content::preload::WaitFor(1.f);  // nothing is left to wait for: returns
  // A new start after a stop runs its jobs.
  content::preload::Start({{[&] { runs += 10; }, 1}});
  content::preload::Finish();
  EXPECT_EQ(runs, 11);
}

// The job beside the work runs at the same time as it: a job of the work waits for the job
// beside to have begun, and the job beside for the work's first job to have ended. Start does
// not wait for the job beside; Finish does, and so does Stop.
TEST(PreloadTest, AJobBesideTheWorkRunsWithItAndFinishOrStopWaitsForIt) {
  for (bool stop : {false, true}) {
    std::atomic<bool> besideBegan{false}, firstEnded{false}, besideEnded{false}, release{false};
    auto until = [](const std::atomic<bool>& flag) {
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!flag && std::chrono::steady_clock::now() < giveUp) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return flag.load();
    };
    bool besideSawTheWork = false, workSawBeside = false;
    content::preload::StartBeside([&] {
      besideBegan = true;
      besideSawTheWork = until(firstEnded);
      until(release);
      besideEnded = true;
    });
    content::preload::Start({{[&] {
                                workSawBeside = until(besideBegan);
                                firstEnded = true;
                              },
                              1},
                             {[] {}, 1}});
    content::preload::WaitFor(1.f);
    EXPECT_FLOAT_EQ(content::preload::Progress(), 1.f);
    EXPECT_FALSE(besideEnded) << "the work's end does not wait for the job beside";
    std::thread releaser([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      release = true;
    });
    if (stop)
      content::preload::Stop();
    else
      content::preload::Finish();
    EXPECT_TRUE(besideEnded) << (stop ? "Stop" : "Finish") << " returned before the job beside ended";
    releaser.join();
    EXPECT_TRUE(besideSawTheWork);
    EXPECT_TRUE(workSawBeside);
  }
}

// The work as the browser runs it (in slices of the frames) for the length of a test, or on the
// worker thread.
struct WorkIn {
  explicit WorkIn(bool frames) { content::preload::RunInFrames(frames); }
  ~WorkIn() { content::preload::RunInFrames(false); }
};

// A job made in steps is called until it says it is done, between the jobs before and after
// it; while it goes, the share done counts the part of it it reports.
TEST(PreloadTest, AJobMadeInStepsRunsUntilDoneAndItsPartCountsInTheShare) {
  for (bool frames : {false, true}) {
    SCOPED_TRACE(frames ? "in the frames" : "on the worker thread");
    const WorkIn mode(frames);
    std::mutex m;
    std::vector<int> order;
    std::atomic<int> steps{0};
    std::atomic<bool> release{frames};
    auto record = [&](int k) {
      const std::lock_guard<std::mutex> g(m);
      order.push_back(k);
    };
    std::vector<Job> jobs;
    jobs.push_back({[&] { record(0); }, 1});
    jobs.push_back({nullptr, 2, [&]() -> float {
                      const int k = ++steps;
                      // On the worker thread the third step holds until released.
                      if (k == 3)
                        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                      record(10 + k);
                      return static_cast<float>(k) / 4.f;
                    }});
    jobs.push_back({[&] { record(2); }, 1});
    content::preload::Start(std::move(jobs));
    // 1 of 4 for the first job, then half of the 2 of the second: two steps.
    content::preload::WaitFor(0.5f);
    if (frames) {
      EXPECT_EQ(steps.load(), 2);
    } else {
      // The worker goes on to the third step on its own time: it holds there once begun.
      EXPECT_GE(steps.load(), 2);
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (steps < 3 && std::chrono::steady_clock::now() < giveUp) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      EXPECT_EQ(steps.load(), 3);
      EXPECT_FLOAT_EQ(content::preload::Progress(), 0.5f);  // the third step is under way
      release = true;
    }
    content::preload::Finish();
    EXPECT_FLOAT_EQ(content::preload::Progress(), 1.f);
    EXPECT_EQ(steps.load(), 4);
    EXPECT_EQ(order, (std::vector<int>{0, 11, 12, 13, 14, 2}));
  }
}

// In the frames each call of Progress runs a slice of a few milliseconds: of a job of many
// steps, some but not all, and the share it returns counts those.
TEST(PreloadTest, InTheFramesProgressRunsASliceOfTheStepsAndStopLeavesTheRest) {
  const WorkIn mode(true);
  int steps = 0;
  constexpr int kSteps = 400;
  content::preload::Start({{nullptr, 1, [&]() -> float {
                              std::this_thread::sleep_for(std::chrono::milliseconds(1));
                              return static_cast<float>(++steps) / kSteps;
                            }}});
  EXPECT_EQ(steps, 0) << "Start runs nothing in the frames";
  const float share = content::preload::Progress();
  EXPECT_GE(steps, 1);
  EXPECT_LE(steps, static_cast<int>(content::preload::kSliceMs) + 1);
  EXPECT_FLOAT_EQ(share, static_cast<float>(steps) / kSteps);
  const int before = steps;
  EXPECT_GT(content::preload::Progress(), share);
  EXPECT_GT(steps, before);
  // Stopped, the steps left never run.
  content::preload::Stop();
  const int stopped = steps;
  const float left = content::preload::Progress();
  EXPECT_LT(left, 1.f);
  content::preload::WaitFor(1.f);
  EXPECT_EQ(steps, stopped);
  content::preload::Start({});
}

// In the frames a slice keeps to kSliceMs while the work keeps its pace, and runs for
// kLongSliceMs once it is behind (here: nothing done a whole pace after the first slice).
TEST(PreloadTest, InTheFramesASliceGrowsLongerWhenTheWorkFallsBehindItsPace) {
  const WorkIn mode(true);
  using Clock = std::chrono::steady_clock;
  using Ms = std::chrono::duration<double, std::milli>;
  int steps = 0;
  constexpr int kSteps = 100000;
  // Each step holds the processor for half a millisecond at least.
  content::preload::Start({{nullptr, 1, [&]() -> float {
                              const auto until = Clock::now() + Ms(0.5);
                              while (Clock::now() < until) {
                              }
                              return static_cast<float>(++steps) / kSteps;
                            }}});
  content::preload::Progress();
  const int onPace = steps;
  EXPECT_GE(onPace, 1);
  EXPECT_LE(onPace, static_cast<int>(content::preload::kSliceMs / 0.5) + 1);
  std::this_thread::sleep_for(std::chrono::duration<double>(content::preload::kPaceSeconds));
  const auto t0 = Clock::now();
  content::preload::Progress();
  const double took = Ms(Clock::now() - t0).count();
  EXPECT_GE(took, content::preload::kLongSliceMs);
  EXPECT_GT(steps - onPace, 0);
  content::preload::Stop();
  content::preload::Start({});
}

// Where the work has tasks of its own between the frames (the browser), Progress only reports it:
// each task runs steps for kTaskMs or so (a whole job only as a task's first), says whether work
// is left, and a stop leaves the rest; once done there is nothing left to run.
TEST(PreloadTest, BetweenTheFramesTasksRunTheWorkAndProgressOnlyReportsIt) {
  const WorkIn mode(true);
  struct Between {
    Between() { content::preload::WorkBetweenFrames(true); }
    ~Between() { content::preload::WorkBetweenFrames(false); }
  } between;
  using Clock = std::chrono::steady_clock;
  using Ms = std::chrono::duration<double, std::milli>;
  int steps = 0, wholes = 0;
  constexpr int kSteps = 40;
  auto busy = [](double ms) {
    const auto until = Clock::now() + Ms(ms);
    while (Clock::now() < until) {
    }
  };
  content::preload::Start({{nullptr, 1,
                            [&]() -> float {
                              busy(0.5);
                              return static_cast<float>(++steps) / kSteps;
                            }},
                           {[&] {
                              busy(1);
                              ++wholes;
                            },
                            1},
                           {[&] { ++wholes; }, 1}});
  EXPECT_TRUE(content::preload::WorkLeftInFrames());
  EXPECT_FLOAT_EQ(content::preload::Progress(), 0.f);
  EXPECT_EQ(steps, 0) << "Progress runs none of it";
  content::preload::WorkAWhile();
  EXPECT_GE(steps, 1);
  EXPECT_LE(steps, static_cast<int>(content::preload::kTaskMs / 0.5) + 1) << "a task on pace keeps to kTaskMs";
  EXPECT_FLOAT_EQ(content::preload::Progress(), static_cast<float>(steps) / kSteps / 3);
  int tasks = 1;
  while (content::preload::WorkAWhile()) ++tasks;
  EXPECT_EQ(steps, kSteps);
  EXPECT_EQ(wholes, 2);
  EXPECT_GE(tasks, static_cast<int>(kSteps * 0.5 / (content::preload::kTaskMs + 2))) << "20 ms of steps take several tasks";
  EXPECT_FLOAT_EQ(content::preload::Progress(), 1.f);
  EXPECT_FALSE(content::preload::WorkLeftInFrames());
  EXPECT_FALSE(content::preload::WorkAWhile());

  // Stopped, no task runs what is left.
  steps = 0;
  content::preload::Start({{nullptr, 1, [&]() -> float { return static_cast<float>(++steps) / 1000000; }}});
  content::preload::WorkAWhile();
  const int before = steps;
  content::preload::Stop();
  EXPECT_FALSE(content::preload::WorkLeftInFrames());
  EXPECT_FALSE(content::preload::WorkAWhile());
  EXPECT_EQ(steps, before);
  content::preload::Start({});
}

// Held, the work in the frames runs in neither Progress's slices nor WorkAWhile's tasks and none
// is left to pump for; let go, it goes on from where it was. A wait is not held: what is waited
// for is done, and no more.
TEST(PreloadTest, HeldTheWorkInTheFramesRunsNoneOfItUntilLetGo) {
  const WorkIn mode(true);
  struct Held {
    ~Held() {
      content::preload::Hold(false);
      content::preload::WorkBetweenFrames(false);
    }
  } reset;
  int steps = 0;
  constexpr int kSteps = 8;
  auto start = [&] {
    steps = 0;
    content::preload::Start({{nullptr, 1, [&]() -> float { return static_cast<float>(++steps) / kSteps; }}});
  };
  for (bool between : {false, true}) {
    SCOPED_TRACE(between ? "in tasks between the frames" : "in slices of the frames");
    content::preload::WorkBetweenFrames(between);
    content::preload::Hold(true);
    start();
    EXPECT_FALSE(content::preload::WorkLeftInFrames()) << "a held pump would spin";
    for (int k = 0; k < 5; ++k) {
      EXPECT_FLOAT_EQ(content::preload::Progress(), 0.f);
      EXPECT_FALSE(content::preload::WorkAWhile());
    }
    EXPECT_EQ(steps, 0);
    content::preload::Hold(false);
    EXPECT_TRUE(content::preload::WorkLeftInFrames());
    for (int k = 0; k < 1000 && steps < kSteps; ++k)
      if (between)
        content::preload::WorkAWhile();
      else
        content::preload::Progress();
    EXPECT_EQ(steps, kSteps);
    EXPECT_FLOAT_EQ(content::preload::Progress(), 1.f);
    EXPECT_FALSE(content::preload::WorkLeftInFrames());
  }
  // Held again under way: it stops where it is; a wait for half of it runs that half and no more.
  content::preload::WorkBetweenFrames(true);
  start();
  content::preload::Hold(true);
  content::preload::WaitFor(0.5f);
  EXPECT_EQ(steps, kSteps / 2);
  EXPECT_FALSE(content::preload::WorkAWhile());
  EXPECT_EQ(steps, kSteps / 2);
  content::preload::Finish();
  EXPECT_EQ(steps, kSteps);
  content::preload::Start({});
}

// A job with a whole way and a way in steps runs whole on the worker thread and in steps in the
// frames.
TEST(PreloadTest, AJobWithBothWaysRunsWholeOnTheWorkerAndInStepsInTheFrames) {
  for (bool frames : {false, true}) {
    SCOPED_TRACE(frames ? "in the frames" : "on the worker thread");
    const WorkIn mode(frames);
    std::atomic<int> wholes{0}, steps{0};
    content::preload::Start({{[&] { ++wholes; }, 1, [&]() -> float { return static_cast<float>(++steps) / 3; }}});
    content::preload::Finish();
    EXPECT_FLOAT_EQ(content::preload::Progress(), 1.f);
    EXPECT_EQ(wholes.load(), frames ? 0 : 1);
    EXPECT_EQ(steps.load(), frames ? 3 : 0);
  }
}

// On the worker thread a stop leaves a job made in steps after the step under way.
TEST(PreloadTest, AStopLeavesAJobMadeInStepsAfterItsStepUnderWay) {
  std::atomic<int> steps{0};
  std::atomic<bool> release{false};
  content::preload::Start({{nullptr, 1, [&]() -> float {
                              if (++steps == 2)
                                while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                              return static_cast<float>(steps) / 100;
                            }}});
  while (steps < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::thread stopper([] { content::preload::Stop(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  release = true;
  stopper.join();
  EXPECT_EQ(steps.load(), 2);
  EXPECT_LT(content::preload::Progress(), 1.f);
}

// Waits (up to ten seconds) for the flag; true when it was raised.
bool Until(const std::atomic<bool>& flag) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!flag && std::chrono::steady_clock::now() < giveUp) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return flag.load();
}

// A picture cache is asked from the worker and the main thread at once: a picture is drawn once
// however many threads ask for it (the others wait for that drawing), while pictures of other
// keys are drawn at the same time; a drawing that gives nothing is not kept.
TEST(PictureCacheTest, APictureIsDrawnOnceWhileOthersAreDrawnBesideIt) {
  content::paint::PictureCache<int> cache;
  std::atomic<int> drawsOfOne{0};
  std::atomic<bool> oneBegan{false}, twoDrawn{false}, secondAsked{false};
  bool twoDrawnMeanwhile = false;
  const eng::TexturePtr picture = eng::MakeTexture(2, 2, "one");
  auto drawOne = [&] {
    ++drawsOfOne;
    oneBegan = true;
    // Key 2 is drawn by another thread while this drawing is under way; then a second thread
    // asks for key 1 and must wait for this drawing, not make its own.
    twoDrawnMeanwhile = Until(twoDrawn);
    Until(secondAsked);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    return picture;
  };
  eng::TexturePtr first, second, two;
  std::thread a([&] { first = cache.Get(1, drawOne); });
  ASSERT_TRUE(Until(oneBegan));
  std::thread b([&] {
    two = cache.Get(2, [] { return eng::MakeTexture(1, 1, "two"); });
    twoDrawn = true;
  });
  std::thread c([&] {
    secondAsked = true;
    second = cache.Get(1, drawOne);
  });
  a.join();
  b.join();
  c.join();
  EXPECT_TRUE(twoDrawnMeanwhile) << "another key waited for a drawing under way";
  EXPECT_EQ(drawsOfOne, 1);
  EXPECT_EQ(first, picture);
  EXPECT_EQ(second, picture);
  ASSERT_TRUE(two);
  EXPECT_EQ(two->name, "two");
  EXPECT_EQ(cache.Get(1, [] { return eng::MakeTexture(3, 3, "again"); }), picture) << "kept";

  int draws = 0;
  EXPECT_EQ(cache.Get(3, [&] { return ++draws, eng::TexturePtr(); }), nullptr);
  const eng::TexturePtr drawn = cache.Get(3, [&] { return ++draws, eng::MakeTexture(1, 1, "three"); });
  ASSERT_TRUE(drawn);
  EXPECT_EQ(draws, 2) << "nothing drawn is drawn again at the next ask";
  EXPECT_EQ(cache.Get(3, [&] { return ++draws, eng::TexturePtr(); }), drawn);
  EXPECT_EQ(draws, 2);
}

// A picture drawn a band at a time: the bands drawn so far.
struct Bands {
  int drawn = 0;
};
using SteppedCache = content::paint::SteppedPictureCache<int, Bands>;
constexpr int kBands = 4;
// The picture of a drawing in bands, named after the bands it was finished from.
eng::TexturePtr FinishedFrom(Bands& b) { return eng::MakeTexture(1, 1, "bands " + std::to_string(b.drawn)); }

// Asked for whole while a band of it is under way on another thread, a picture waits for that
// band and is finished from the bands drawn (not drawn again from nothing, not finished twice);
// other keys are drawn meanwhile; the steps after it find it done.
TEST(SteppedPictureCacheTest, AskedWholeWhileABandIsUnderWayItIsFinishedFromTheBands) {
  SteppedCache cache;
  std::atomic<int> begins{0}, bands{0}, finishes{0}, wholeDraws{0};
  std::atomic<bool> bandBegan{false}, askedWhole{false}, otherDrawn{false};
  bool otherDrawnMeanwhile = false;
  auto begin = [&](Bands&) {
    ++begins;
    return eng::TexturePtr();
  };
  auto band = [&](Bands& b) {
    ++bands;
    if (b.drawn == 1) {
      // The second band holds until another key is drawn and the whole picture is asked for.
      bandBegan = true;
      otherDrawnMeanwhile = Until(otherDrawn);
      Until(askedWhole);
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    ++b.drawn;
    return static_cast<float>(b.drawn) / kBands;
  };
  auto finish = [&](Bands& b) {
    ++finishes;
    return FinishedFrom(b);
  };
  auto whole = [&] {
    ++wholeDraws;
    return eng::MakeTexture(1, 1, "whole");
  };
  EXPECT_FLOAT_EQ(cache.Step(1, begin, band, finish), 0.25f);
  float share = 0;
  std::thread stepper([&] { share = cache.Step(1, begin, band, finish); });
  ASSERT_TRUE(Until(bandBegan));
  eng::TexturePtr other;
  std::thread drawer([&] {
    other = cache.Get(2, [] { return eng::MakeTexture(1, 1, "other"); }, finish);
    otherDrawn = true;
  });
  eng::TexturePtr picture;
  std::thread asker([&] {
    askedWhole = true;
    picture = cache.Get(1, whole, finish);
  });
  stepper.join();
  drawer.join();
  asker.join();
  EXPECT_TRUE(otherDrawnMeanwhile) << "another key waited for a band under way";
  ASSERT_TRUE(other);
  EXPECT_EQ(other->name, "other");
  EXPECT_FLOAT_EQ(share, 0.5f);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->name, "bands 2") << "finished from both bands drawn";
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(bands, 2);
  EXPECT_EQ(finishes, 1);
  EXPECT_EQ(wholeDraws, 0);
  EXPECT_FLOAT_EQ(cache.Step(1, begin, band, finish), 1.f);
  EXPECT_EQ(cache.Get(1, whole, finish), picture);
  EXPECT_EQ(bands, 2);
  EXPECT_EQ(finishes, 1);
  EXPECT_EQ(wholeDraws, 0);
}

// A step asked for while the picture is drawn whole on another thread waits for that drawing and
// finds it done; steps alone draw every band once, finish once, and what begin reads back whole
// needs no band; a drawing that gives nothing is forgotten and begun again.
TEST(SteppedPictureCacheTest, StepsWaitForAWholeDrawingAndDrawEachBandOnce) {
  SteppedCache cache;
  std::atomic<int> begins{0}, bands{0}, finishes{0};
  std::atomic<bool> drawing{false}, stepAsked{false};
  auto begin = [&](Bands&) {
    ++begins;
    return eng::TexturePtr();
  };
  auto band = [&](Bands& b) {
    ++bands;
    ++b.drawn;
    return static_cast<float>(b.drawn) / kBands;
  };
  auto finish = [&](Bands& b) {
    ++finishes;
    return FinishedFrom(b);
  };
  eng::TexturePtr whole;
  std::thread drawer([&] {
    whole = cache.Get(
        1,
        [&] {
          drawing = true;
          Until(stepAsked);
          std::this_thread::sleep_for(std::chrono::milliseconds(30));
          return eng::MakeTexture(1, 1, "whole");
        },
        finish);
  });
  ASSERT_TRUE(Until(drawing));
  float share = 0;
  std::thread stepper([&] {
    stepAsked = true;
    share = cache.Step(1, begin, band, finish);
  });
  drawer.join();
  stepper.join();
  EXPECT_FLOAT_EQ(share, 1.f);
  EXPECT_EQ(begins + bands + finishes, 0) << "the step drew beside the whole drawing";
  ASSERT_TRUE(whole);
  EXPECT_EQ(cache.Get(1, [] { return eng::MakeTexture(1, 1, "again"); }, finish), whole);

  std::vector<float> shares;
  for (float s = 0; s < 1;) shares.push_back(s = cache.Step(2, begin, band, finish));
  EXPECT_EQ(shares, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.f}));
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(bands, kBands);
  EXPECT_EQ(finishes, 1);
  const eng::TexturePtr stepped = cache.Get(2, [] { return eng::MakeTexture(1, 1, "again"); }, finish);
  ASSERT_TRUE(stepped);
  EXPECT_EQ(stepped->name, "bands 4");

  const eng::TexturePtr read = eng::MakeTexture(1, 1, "read back");
  EXPECT_FLOAT_EQ(cache.Step(3, [&](Bands&) { return read; }, band, finish), 1.f);
  EXPECT_EQ(bands, kBands) << "a picture read back whole drew a band";
  EXPECT_EQ(cache.Get(3, [] { return eng::MakeTexture(1, 1, "again"); }, finish), read);

  int tries = 0;
  auto nothing = [&](Bands&) { return ++tries, eng::TexturePtr(); };
  auto lastBand = [](Bands&) { return 1.f; };
  EXPECT_FLOAT_EQ(cache.Step(4, begin, lastBand, nothing), 1.f);
  EXPECT_FLOAT_EQ(cache.Step(4, begin, lastBand, nothing), 1.f);
  EXPECT_EQ(tries, 2) << "a drawing that gave nothing was kept as done";
  const eng::TexturePtr drawn = cache.Get(4, [] { return eng::MakeTexture(1, 1, "four"); }, finish);
  ASSERT_TRUE(drawn);
  EXPECT_EQ(drawn->name, "four");
}

class KeptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/plorvane-kept-XXXXXX";
    const char* d = mkdtemp(tmpl);
    ASSERT_NE(d, nullptr);
    dir = d;
    saved = plat::Current();
    plat::Current().cacheDir = dir;
    plat::Current().cacheOutlivesRun = true;
  }
  void TearDown() override { plat::Current() = saved; }

  static eng::TexturePtr Drawn(int w, int h, uint8_t seed) {
    auto t = eng::MakeTexture(w, h, "drawn");
    for (size_t i = 0; i < t->rgba.size(); ++i) t->rgba[i] = static_cast<uint8_t>(i * 7 + seed);
    t->smooth = false;
    return t;
  }
  std::string dir;
  plat::Services saved;
};

TEST_F(KeptTest, APictureIsDrawnOnceAndReadBackTheSame) {
  int draws = 0;
  auto draw = [&] {
    ++draws;
    return Drawn(5, 3, 1);
  };
  const eng::TexturePtr first = content::kept::Picture("test picture 5 3", draw, "kept-test");
  ASSERT_TRUE(plat::files::FileExists(dir + "/kept-test.picture"));
  const eng::TexturePtr again = content::kept::Picture("test picture 5 3", draw, "kept-test");
  EXPECT_EQ(draws, 1);
  ASSERT_NE(again, first);
  EXPECT_EQ(again->width, 5);
  EXPECT_EQ(again->height, 3);
  EXPECT_EQ(again->rgba, first->rgba);
  EXPECT_EQ(again->name, "drawn");
  EXPECT_FALSE(again->smooth);
}

TEST_F(KeptTest, ADamagedFileOrAnotherKeyIsDrawnAgainAndKeptAnew) {
  int draws = 0;
  auto draw = [&] {
    ++draws;
    return Drawn(4, 4, static_cast<uint8_t>(draws));
  };
  content::kept::Picture("key one", draw, "shared-name");
  std::string kept;
  ASSERT_TRUE(plat::files::ReadFile(dir + "/shared-name.picture", kept));
  // Cut short, a line too many or too few, another key under the same file name.
  std::vector<std::string> damaged = {kept.substr(0, kept.size() - 1), kept + "x", kept.substr(0, 10), "",
                                      "4 4 1 other build\nkey one\ndrawn\n" + kept.substr(kept.size() - 64)};
  // A head line whose numbers are not as the writer puts them: its check and build stay good.
  const std::string rest = kept.substr(kept.find(' ', kept.find(' ', kept.find(' ') + 1) + 1) + 1);
  std::vector<std::string> heads = {"4 4 0 ", "4  4 0 ", "+4 4 0 ", "4 4 ", "4 -4 0 ", "0 4 0 ", "4 4 2 ",
                                    "4 4 0  ", "18446744073709551632 4 0 ", "4 4 0"};
  for (size_t i = 1; i < heads.size(); ++i) damaged.push_back(heads[i] + rest);
  // The well-formed head with that rest is the file itself, so the rows above differ from it
  // only where their head does.
  ASSERT_EQ(heads[0] + rest, kept);
  for (const std::string& d : damaged) {
    ASSERT_TRUE(plat::files::WriteFileAtomic(dir + "/shared-name.picture", d, nullptr));
    const int before = draws;
    content::kept::Picture("key one", draw, "shared-name");
    EXPECT_EQ(draws, before + 1) << d.size();
  }
  const int before = draws;
  content::kept::Picture("key two", draw, "shared-name");
  EXPECT_EQ(draws, before + 1);
  // Files named by a hash of the key keep two keys apart.
  const eng::TexturePtr a = content::kept::Picture("hash a", [] { return Drawn(2, 2, 9); });
  const eng::TexturePtr b = content::kept::Picture("hash b", [] { return Drawn(2, 2, 50); });
  EXPECT_EQ(content::kept::Picture("hash a", [] { return Drawn(1, 1, 0); })->rgba, a->rgba);
  EXPECT_EQ(content::kept::Picture("hash b", [] { return Drawn(1, 1, 0); })->rgba, b->rgba);
}

// The files are written without waiting for the disk: after a crash of the system one may be
// empty, cut anywhere, or of its full length with zeros where its data was lost. Each such file,
// of a picture or of a clip, is made again and kept anew (the next read takes what was kept).
TEST_F(KeptTest, AFileLeftTornOrZeroedByACrashIsMadeAgain) {
  int draws = 0, makes = 0;
  auto picture = [&] {
    return content::kept::Picture("torn picture", [&] { return ++draws, Drawn(40, 30, 3); }, "torn");
  };
  auto clip = [&] {
    return content::kept::Clip("torn clip", [&] {
      ++makes;
      auto c = std::make_shared<eng::AudioClip>();
      c->name = "tone";
      for (int k = 0; k < 4000; ++k) c->samples.push_back(static_cast<int16_t>(k * 97 - 20000));
      return eng::ClipPtr(c);
    });
  };
  const eng::TexturePtr pic = picture();
  const eng::ClipPtr sound = clip();
  std::string clipFile;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".clip") clipFile = e.path().string();
  ASSERT_FALSE(clipFile.empty());
  struct Kind {
    std::string file;
    std::function<void()> read;
    int* count;
  };
  const Kind kinds[] = {{dir + "/torn.picture", [&] { EXPECT_EQ(picture()->rgba, pic->rgba); }, &draws},
                        {clipFile, [&] { EXPECT_EQ(clip()->samples, sound->samples); }, &makes}};
  for (const Kind& kind : kinds) {
    std::string kept;
    ASSERT_TRUE(plat::files::ReadFile(kind.file, kept));
    const size_t body = kept.size() - (kind.count == &draws ? pic->rgba.size() : sound->samples.size() * 2);
    ASSERT_LT(body, kept.size());
    struct Damage {
      const char* what;
      std::string data;
    };
    auto zeroed = [&](size_t from, size_t n) {
      std::string d = kept;
      std::fill(d.begin() + static_cast<std::ptrdiff_t>(from), d.begin() + static_cast<std::ptrdiff_t>(from + n), '\0');
      return d;
    };
    std::string flipped = kept;
    flipped[body + (kept.size() - body) / 2] ^= 0x10;
    // The check follows the head's sizes: three of a picture ("W H SMOOTH"), two of a clip.
    std::string otherCheck = kept;
    size_t check = 0;
    for (int k = 0; k < (kind.count == &draws ? 3 : 2); ++k) check = otherCheck.find(' ', check) + 1;
    ASSERT_TRUE(std::isxdigit(static_cast<unsigned char>(otherCheck[check])));
    otherCheck[check] = otherCheck[check] == '0' ? '1' : '0';
    const Damage damage[] = {
        {"empty", ""},
        {"cut in the head", kept.substr(0, 7)},
        {"cut after the head", kept.substr(0, body)},
        {"cut in the data", kept.substr(0, body + 9)},
        {"cut one byte short", kept.substr(0, kept.size() - 1)},
        {"all zeros", std::string(kept.size(), '\0')},
        {"its last 4096 bytes zeros", zeroed(kept.size() - 4096, 4096)},
        {"eight zeros in the data", zeroed(body + 64, 8)},
        {"one bit of the data changed", flipped},
        {"its check changed", otherCheck},
    };
    for (const Damage& d : damage) {
      SCOPED_TRACE(kind.file + ": " + d.what);
      ASSERT_TRUE(plat::files::WriteFileAtomic(kind.file, d.data, nullptr));
      const int before = *kind.count;
      kind.read();
      EXPECT_EQ(*kind.count, before + 1) << "a damaged file was read as good";
      kind.read();
      EXPECT_EQ(*kind.count, before + 1) << "what was made again was not kept";
    }
  }
}

TEST_F(KeptTest, WithoutACacheThatOutlivesTheRunEveryPictureIsDrawn) {
  plat::Current().cacheOutlivesRun = false;
  int draws = 0;
  for (int k = 0; k < 2; ++k) content::kept::Picture("memory only", [&] { return ++draws, Drawn(2, 2, 0); }, "mem");
  EXPECT_EQ(draws, 2);
  EXPECT_FALSE(plat::files::FileExists(dir + "/mem.picture"));
}

// The run's tally tells a picture or clip read from the cache folder from one drawn or made: a
// probe that draws nothing counts as neither, a damaged file as drawn again.
TEST_F(KeptTest, TheTallyCountsWhatWasReadAndWhatWasDrawnOrMade) {
  using content::kept::Tally;
  auto tone = [] {
    auto c = std::make_shared<eng::AudioClip>();
    c->name = "tone";
    c->samples = {1, -2, 3, -4};
    return eng::ClipPtr(c);
  };
  auto none = [] { return eng::TexturePtr(); };
  struct Step {
    const char* what;
    std::function<void()> run;
    Tally change;  // read, drawn, clips read, clips made
  };
  const Step steps[] = {
      {"a probe of a missing file", [&] { EXPECT_FALSE(content::kept::Picture("tally", none, "tally")); }, {0, 0, 0, 0}},
      {"drawn and kept", [&] { content::kept::Picture("tally", [] { return Drawn(3, 2, 1); }, "tally"); }, {0, 1, 0, 0}},
      {"read back", [&] { EXPECT_TRUE(content::kept::Picture("tally", none, "tally")); }, {1, 0, 0, 0}},
      {"damaged, drawn again",
       [&] {
         ASSERT_TRUE(plat::files::WriteFileAtomic(dir + "/tally.picture", "3 2 0 x\n", nullptr));
         content::kept::Picture("tally", [] { return Drawn(3, 2, 1); }, "tally");
       },
       {0, 1, 0, 0}},
      {"a clip made", [&] { content::kept::Clip("tally clip", tone); }, {0, 0, 0, 1}},
      {"a clip read", [&] { content::kept::Clip("tally clip", tone); }, {0, 0, 1, 0}},
      {"no cache that outlives the run",
       [&] {
         plat::Current().cacheOutlivesRun = false;
         content::kept::Picture("tally", [] { return Drawn(3, 2, 1); }, "tally");
         content::kept::Clip("tally clip", tone);
         plat::Current().cacheOutlivesRun = true;
       },
       {0, 1, 0, 1}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const Tally before = content::kept::Counts();
    step.run();
    const Tally after = content::kept::Counts();
    EXPECT_EQ(after.picturesRead - before.picturesRead, step.change.picturesRead);
    EXPECT_EQ(after.picturesDrawn - before.picturesDrawn, step.change.picturesDrawn);
    EXPECT_EQ(after.clipsRead - before.clipsRead, step.change.clipsRead);
    EXPECT_EQ(after.clipsMade - before.clipsMade, step.change.clipsMade);
  }
}

TEST_F(KeptTest, AClipIsMadeOnceAndReadBackSampleForSample) {
  int makes = 0;
  auto make = [&] {
    ++makes;
    auto c = std::make_shared<eng::AudioClip>();
    c->name = "tone";
    for (int k = 0; k < 200; ++k) c->samples.push_back(static_cast<int16_t>(k * 163 - 16000));
    return eng::ClipPtr(c);
  };
  const eng::ClipPtr first = content::kept::Clip("test clip", make);
  const eng::ClipPtr again = content::kept::Clip("test clip", make);
  EXPECT_EQ(makes, 1);
  EXPECT_EQ(again->name, "tone");
  EXPECT_EQ(again->samples, first->samples);
}

// Clips were once kept as floats ("clip FLOATS BUILD"); such a file, even of this build and
// key, is never read as samples: the clip is made again and kept in the present format.
TEST_F(KeptTest, AClipKeptAsFloatsIsMadeAgain) {
  int makes = 0;
  auto make = [&] {
    ++makes;
    auto c = std::make_shared<eng::AudioClip>();
    c->name = "tone";
    c->SetFloats({0.5f, -0.25f, 0.125f, 0.75f});
    return eng::ClipPtr(c);
  };
  const eng::ClipPtr first = content::kept::Clip("old clip", make);
  std::string file;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".clip") file = e.path().string();
  ASSERT_FALSE(file.empty());
  std::string data;
  ASSERT_EQ(plat::files::ReadRegularFile(file, data, nullptr), plat::files::ReadOutcome::Read);
  ASSERT_EQ(data.rfind("clip16 4 ", 0), 0u) << data.substr(0, 40);
  // The same file as the float format wrote it: count, build, key and name, then floats.
  const size_t eol = data.find('\n'), body = data.find('\n', data.find('\n', eol + 1) + 1) + 1;
  std::string old = "clip 4 " + data.substr(9, eol - 9) + data.substr(eol, body - eol);
  const std::vector<float> floats = first->Floats();
  old.append(reinterpret_cast<const char*>(floats.data()), floats.size() * sizeof(float));
  ASSERT_TRUE(plat::files::WriteFileAtomic(file, old, nullptr));
  const eng::ClipPtr again = content::kept::Clip("old clip", make);
  EXPECT_EQ(makes, 2);
  EXPECT_EQ(again->samples, first->samples);
  ASSERT_EQ(plat::files::ReadRegularFile(file, data, nullptr), plat::files::ReadOutcome::Read);
  EXPECT_EQ(data.rfind("clip16 4 ", 0), 0u) << "kept anew in the present format";
}

}  // namespace
