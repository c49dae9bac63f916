// The start-up work on a worker thread, or in slices of the frames (or tasks between them) where
// there are no threads.
#include "content/preload.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace content::preload {

namespace {

#if defined(__EMSCRIPTEN__)
constexpr bool kThreads = false;  // the browser build is single-threaded
#else
constexpr bool kThreads = true;
#endif

struct State {
  std::vector<Job> jobs;
  float total = 0;
  size_t next = 0;   // the next job to run, or the one made in steps under way (in frames)
  float done = 0;    // weight of the jobs done (guarded by lock)
  float partial = 0; // weight of the part done of the job made in steps under way (guarded by lock)
  bool running = false;
  bool inFrames = !kThreads;      // how the present work runs
  bool nextInFrames = !kThreads;  // how the next Start runs it
  bool paced = false;             // the first slice has begun (in frames)
  bool beside = false;            // the present work in frames is StartBeside's
  bool between = false;           // the work in frames runs in WorkAWhile's tasks, not in Progress
  bool held = false;              // Hold: the work in frames waits
  double spentMs = 0;             // time the slices have taken so far (in frames)
  int slices = 0;                 // slices run so far (in frames)
  std::chrono::steady_clock::time_point firstSlice;
  std::atomic<bool> stop{false};  // leave the jobs not yet begun
  std::mutex lock;
  std::condition_variable changed;
  std::thread worker;
  std::thread besideThread;  // StartBeside's job
  ~State() {
    Join();
    JoinBeside();
  }
  void Join() {
    if (worker.joinable()) worker.join();
  }
  void JoinBeside() {
    if (besideThread.joinable()) besideThread.join();
  }
};

State& S() {
  static State s;
  return s;
}

// Runs job k whole, or one step of it when it is made in steps (in the frames, or when it has no
// whole way); true once it is done.
bool RunJob(State& s, size_t k) {
  Job& job = s.jobs[k];
  float share = 1;
  if (job.step && (s.inFrames || !job.run))
    share = job.step();
  else if (job.run)
    job.run();
  const std::lock_guard<std::mutex> guard(s.lock);
  if (share < 1) {
    s.partial = job.weight * std::max(0.f, share);
  } else {
    s.partial = 0;
    s.done += job.weight;
    if (k + 1 == s.jobs.size()) s.running = false;
  }
  s.changed.notify_all();
  return share >= 1;
}

// In the frames: runs the next job, or the next step of it.
void Advance(State& s) {
  if (RunJob(s, s.next)) ++s.next;
}

float Share(const State& s) { return s.total > 0 ? std::min(1.f, (s.done + s.partial) / s.total) : 1.f; }

}  // namespace

void Start(std::vector<Job> jobs) {
  State& s = S();
  float partial = 0;
  if (s.inFrames && s.nextInFrames && s.beside && s.next < s.jobs.size()) {
    // StartBeside's work in the frames goes on first, the new jobs after it.
    std::vector<Job> all(std::make_move_iterator(s.jobs.begin() + static_cast<std::ptrdiff_t>(s.next)),
                         std::make_move_iterator(s.jobs.end()));
    for (Job& j : jobs) all.push_back(std::move(j));
    jobs = std::move(all);
    partial = s.partial;
    s.next = s.jobs.size();  // nothing left of it to wait for
  }
  WaitFor(2.f);
  s.Join();
  s.jobs = std::move(jobs);
  s.total = 0;
  for (const Job& j : s.jobs) s.total += std::max(0.f, j.weight);
  for (Job& j : s.jobs) j.weight = std::max(0.f, j.weight);
  s.done = 0;
  s.partial = partial;
  s.next = 0;
  s.beside = false;
  s.stop = false;
  s.inFrames = s.nextInFrames;
  s.paced = false;
  s.running = !s.jobs.empty();
  if (!s.running || s.inFrames) return;
  s.worker = std::thread([&s] {
    for (size_t k = 0; k < s.jobs.size(); ++k) {
      bool ended = false;
      while (!s.stop && !ended) ended = RunJob(s, k);
      if (!ended) {
        const std::lock_guard<std::mutex> guard(s.lock);
        s.running = false;
        s.changed.notify_all();
        return;
      }
    }
  });
}

void StartBeside(std::function<void()> job) { StartBeside(Job{std::move(job), 1}); }

void StartBeside(Job job) {
  State& s = S();
  if (s.nextInFrames) {
    Start({std::move(job)});
    s.beside = true;
    return;
  }
  s.JoinBeside();
  s.besideThread = std::thread([job = std::move(job)] {
    if (job.run) {
      job.run();
      return;
    }
    if (job.step)
      while (job.step() < 1) {
      }
  });
}

bool NextInFrames() { return S().nextInFrames; }

namespace {

// In the frames: jobs (or steps of them) until the time until; a job run whole begins only
// before wholeUntil (it may take several milliseconds).
template <class Until, class WholeUntil>
void Slice(State& s, Until until, WholeUntil wholeUntil) {
  for (bool first = true; s.next < s.jobs.size(); first = false) {
    const auto at = std::chrono::steady_clock::now();
    if (at >= until || (!first && !s.jobs[s.next].step && at >= wholeUntil)) break;
    Advance(s);
  }
}

// The length of the next slice (or task) of the work in the frames, from floorMs to kLongSliceMs:
// what the work left takes, at the time the slices have taken for the share done so far, spread
// over the slices left until kPaceSeconds after the first one (at their rate so far), once a
// twentieth of that time has gone; the longest once the pace's time is up. Runs it and counts it.
void PacedSlice(State& s, double floorMs) {
  using Ms = std::chrono::duration<double, std::milli>;
  const auto now = std::chrono::steady_clock::now();
  if (!s.paced) {
    s.paced = true;
    s.firstSlice = now;
    s.spentMs = 0;
    s.slices = 0;
  }
  const double elapsed = std::chrono::duration<double>(now - s.firstSlice).count();
  const double share = Share(s), left = kPaceSeconds - elapsed;
  double ms = floorMs;
  if (s.slices > 0 && left <= 0) {
    ms = kLongSliceMs;
  } else if (s.slices > 0 && share > 0 && elapsed >= kPaceSeconds / 20) {
    // (Not before a twentieth of the pace: the first steps are no measure of the rest.)
    const double slicesLeft = std::max(1.0, left / (elapsed / s.slices));
    ms = s.spentMs / share * (1 - share) / slicesLeft;
  }
  ms = std::clamp(ms, floorMs, kLongSliceMs);
  Slice(s, now + Ms(ms), now + Ms(std::min(2.0, floorMs / 2)));
  s.spentMs += Ms(std::chrono::steady_clock::now() - now).count();
  ++s.slices;
}

}  // namespace

float Progress() {
  State& s = S();
  // A slice a frame, unless the work has tasks of its own between the frames.
  if (s.inFrames && s.running && !s.between && !s.held) PacedSlice(s, kSliceMs);
  const std::lock_guard<std::mutex> guard(s.lock);
  return Share(s);
}

void WorkBetweenFrames(bool between) { S().between = between; }

bool WorkLeftInFrames() {
  const State& s = S();
  return s.inFrames && s.running && !s.held && s.next < s.jobs.size();
}

void Hold(bool held) { S().held = held; }

bool WorkAWhile() {
  State& s = S();
  if (!WorkLeftInFrames()) return false;
  PacedSlice(s, kTaskMs);
  return WorkLeftInFrames();
}

void WaitFor(float share) {
  State& s = S();
  if (s.inFrames) {
    while (s.next < s.jobs.size() && Share(s) < share) Advance(s);
    return;
  }
  std::unique_lock<std::mutex> guard(s.lock);
  s.changed.wait(guard, [&] { return !s.running || Share(s) >= share; });
}

void Finish() {
  WaitFor(2.f);
  State& s = S();
  s.Join();
  s.JoinBeside();
  s.running = false;
}

void Stop() {
  State& s = S();
  s.stop = true;
  s.Join();
  s.JoinBeside();
  s.next = s.jobs.size();
  s.running = false;
}

void RunInFrames(bool inFrames) { S().nextInFrames = inFrames || !kThreads; }

}  // namespace content::preload

