// An integer label that rolls to new values in integer steps (scores, counters).
#pragma once

#include <functional>

#include "engine/object.h"
#include "engine/tween.h"

namespace eng {

// The value a label shows, the roll running on it and the writer of its text. A new roll
// starts from the value shown at that moment, so a roll cut short by another never jumps.
class RollingNumber {
 public:
  // owner's object owns the rolls (they die with it); show writes one value to the label.
  RollingNumber(const Component* owner, std::function<void(int)> show);
  // The owner and the writer name one label: a copy would roll someone else's.
  RollingNumber(const RollingNumber&) = delete;
  RollingNumber& operator=(const RollingNumber&) = delete;

  // The value shown.
  int Value() const { return value_; }
  // Shows value at once; a running roll goes on and overwrites it at its next step.
  void Show(int value);
  // Takes value as the one shown without writing it; the next roll writes it.
  void Hold(int value) { value_ = value; }
  // Kills the running roll where it stands and rolls from the value shown (read when the new
  // roll takes its first step) to target over seconds, showing the nearest integer each step.
  TweenRef RollTo(int target, float seconds);
  // Stops the running roll where it stands, firing nothing.
  void Kill() { roll_.Kill(); }
  // The running roll; inactive when there is none.
  TweenRef Roll() const { return roll_; }

 private:
  const Component* owner_;
  std::function<void(int)> show_;
  int value_ = 0;
  TweenRef roll_;
};

}  // namespace eng
