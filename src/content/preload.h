// The start-up work: the pictures (and what else takes time to make) that the scenes after
// the loading screen use, made while the loading screen runs instead of before its first frame.
#pragma once

#include <functional>
#include <vector>

namespace content::preload {

// One piece of the work, and how much of the whole it is (its usual cost, in any unit).
struct Job {
  std::function<void()> run;
  float weight = 1;
  // A job made in steps instead (when run is unset, or always in the frames): each call does a
  // little more of it (a few milliseconds at most) and returns the share of it done so far, 0 to
  // 1; it is called until that reaches 1. Where the work runs in the frames, no frame then holds
  // the whole job. A job with both runs whole on the worker thread, where drawing it whole may
  // use other threads besides (a large text picture's rows) and no frame waits for it.
  std::function<float()> step;
};

// Starts the work, in order: on a worker thread where the platform has threads, else in
// slices run by Progress (or WorkAWhile's tasks, see WorkBetweenFrames). What a job makes must be safe to make on another thread (the
// picture caches lock themselves, or take content::paint::PictureLock). Waits for any earlier
// work first, but for StartBeside's in the frames, which goes on first.
void Start(std::vector<Job> jobs);
// Starts one job beside the work, on a thread of its own where the platform has threads (the
// sounds, made while the pictures are drawn); without threads it is work like Start's, which the
// next Start puts its jobs after (as the overload below). Start does not wait for it; Finish and
// Stop do.
void StartBeside(std::function<void()> job);
// The same for a job that may be made in steps: where there are threads its run (or, without
// one, its steps one after another) on that thread; without threads it is work like Start's,
// run in the slices of Progress, and the next Start puts its jobs after it instead of finishing
// it first (its weight then counts in the share done).
void StartBeside(Job job);
// Lets the work go on (without threads: runs jobs for a few milliseconds) and returns the
// share of it done, 0 to 1 (1 when there is none).
float Progress();
// Where the platform runs tasks of its own between its frames (the browser), the work in the
// frames is done in those tasks, by WorkAWhile, and Progress only tells how far it has come:
// the frames then hold none of it, and the work has all the time the frames leave.
void WorkBetweenFrames(bool between);
// Runs a task of the work in the frames, paced as Progress's slices are but from kTaskMs, and
// returns whether any is left.
bool WorkAWhile();
// Whether work in the frames is left to do (none while held).
bool WorkLeftInFrames();
// Holds the work in the frames, or lets it go on: while held, Progress and WorkAWhile run none of
// it and WorkLeftInFrames is false, so nothing spins waiting (the browser holds it until what the
// last run kept has been read in from its storage). WaitFor, Finish and Stop are not held: what
// is waited for is done. The pace starts with the first slice after the hold.
void Hold(bool held);
// Waits until at least that share is done (without threads: runs jobs until then).
void WaitFor(float share);
// Waits for all of it (and for the worker thread to end).
void Finish();
// Leaves the jobs not yet begun and waits for the one under way (a run that ends early); a job
// made in steps is left after the step under way.
void Stop();
// Whether the next Start runs the work in slices of the frames (Progress) instead of on a
// worker thread. The browser build always does; the desktop only when told (its tests of the
// browser's way).
void RunInFrames(bool inFrames);
// Whether the next Start (or StartBeside) runs its work in the frames.
bool NextInFrames();
// How long a slice of Progress runs jobs for, in milliseconds (a job or step begun within it runs
// to its end): what the work left takes, at the time the slices have taken for the share done so
// far, spread over the frames left until kPaceSeconds after the first slice (at the frames' rate
// so far), from kSliceMs to kLongSliceMs (that, once the pace's time is up). The work is made of
// steps of a millisecond or two, so that the frames stay even. A job run whole begins only in a
// slice's first two milliseconds, since it may take several.
constexpr double kSliceMs = 6, kLongSliceMs = 24, kPaceSeconds = 2.3;
// The shortest task of WorkAWhile: where the frames leave the processor free, tasks this long
// follow each other, and the browser's frames and input come between them.
constexpr double kTaskMs = 4;

}  // namespace content::preload
