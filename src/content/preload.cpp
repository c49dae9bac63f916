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
  size_t next = 0;   // the next job to run (no threads)
  float done = 0;    // weight of the jobs done (guarded by lock)
  bool running = false;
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

void RunJob(State& s, size_t k) {
  if (s.jobs[k].run) s.jobs[k].run();
  const std::lock_guard<std::mutex> guard(s.lock);
  s.done += s.jobs[k].weight;
  if (k + 1 == s.jobs.size()) s.running = false;
  s.changed.notify_all();
}

float Share(const State& s) { return s.total > 0 ? std::min(1.f, s.done / s.total) : 1.f; }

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
  s.next = 0;
  s.stop = false;
  s.running = !s.jobs.empty();
  if (!s.running || !kThreads) return;
  s.worker = std::thread([&s] {
    for (size_t k = 0; k < s.jobs.size(); ++k) {
      if (s.stop) {
        const std::lock_guard<std::mutex> guard(s.lock);
        s.running = false;
        s.changed.notify_all();
        return;
      }
      RunJob(s, k);
    }
  });
}

void StartBeside(std::function<void()> job) {
  if (!kThreads) {
    Start({{std::move(job), 1}});
    return;
  }
  State& s = S();
  s.JoinBeside();
  s.beside = std::thread(std::move(job));
}

float Progress() {
  State& s = S();
  if (!kThreads && s.running) {
    // A slice: jobs until a few milliseconds have gone (each job runs whole).
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(4);
    while (s.next < s.jobs.size() && std::chrono::steady_clock::now() < until) RunJob(s, s.next++);
  }
  const std::lock_guard<std::mutex> guard(s.lock);
  return Share(s);
}

void WaitFor(float share) {
  State& s = S();
  if (!kThreads) {
    while (s.next < s.jobs.size() && Share(s) < share) RunJob(s, s.next++);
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

}  // namespace content::preload
