// The parts of the frame step only the engine calls: advancing and emptying the timer and
// tween tables.
#pragma once

namespace eng::detail {

// Advances every timer by the frame's scaled and unscaled seconds; due timers fire in due
// order, repeating ones as often as they fall due.
void StepTimers(float scaledDt, float unscaledDt);
// Forgets every timer.
void ResetTimers();
// Advances every running tween by the frame's scaled and unscaled seconds.
void StepTweens(float scaledDt, float unscaledDt);
// Forgets every tween and reseeds the shakes' generator.
void ResetTweens();

}  // namespace eng::detail
