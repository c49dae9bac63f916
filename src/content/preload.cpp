// The start-up work on a worker thread, or in slices of the frames where there are no threads.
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
  std::chrono::steady_clock::time_point firstSlice;
  std::atomic<bool> stop{false};  // leave the jobs not yet begun
  std::mutex lock;
  std::condition_variable changed;
  std::thread worker;
  std::thread beside;  // StartBeside's job
  ~State() {
    Join();
    JoinBeside();
  }
  void Join() {
    if (worker.joinable()) worker.join();
  }
  void JoinBeside() {
    if (beside.joinable()) beside.join();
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
  WaitFor(2.f);
  State& s = S();
  s.Join();
  s.jobs = std::move(jobs);
  s.total = 0;
  for (const Job& j : s.jobs) s.total += std::max(0.f, j.weight);
  for (Job& j : s.jobs) j.weight = std::max(0.f, j.weight);
  s.done = 0;
  s.partial = 0;
  s.next = 0;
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

void StartBeside(std::function<void()> job) {
  if (S().nextInFrames) {
    Start({{std::move(job), 1}});
    return;
  }
  State& s = S();
  s.JoinBeside();
  s.beside = std::thread(std::move(job));
}

float Progress() {
  State& s = S();
  if (s.inFrames && s.running) {
    // A slice: jobs (or steps of them) until a few milliseconds have gone; longer the further
    // the work is behind its pace.
    using Ms = std::chrono::duration<double, std::milli>;
    const auto now = std::chrono::steady_clock::now();
    if (!s.paced) {
      s.paced = true;
      s.firstSlice = now;
    }
    const double due = std::chrono::duration<double>(now - s.firstSlice).count() / kPaceSeconds;
    const double behind = std::clamp((due - Share(s)) * 10.0, 0.0, 1.0);
    const auto until = now + Ms(kSliceMs + (kLongSliceMs - kSliceMs) * behind);
    const auto wholeUntil = now + Ms(2);
    for (bool first = true; s.next < s.jobs.size(); first = false) {
      const auto at = std::chrono::steady_clock::now();
      if (at >= until || (!first && !s.jobs[s.next].step && at >= wholeUntil)) break;
      Advance(s);
    }
  }
  const std::lock_guard<std::mutex> guard(s.lock);
  return Share(s);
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
