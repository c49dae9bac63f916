// Turns queued pointer events into the first touch's phases, one change per frame.
#include "engine/input.h"

namespace eng {

void Input::BeginFrame() {
  back_ = backQueued_;
  backQueued_ = false;
  text_.swap(textQueued_);
  textQueued_.clear();
  edits_.swap(editsQueued_);
  editsQueued_.clear();
  backspaces_ = backspacesQueued_;
  backspacesQueued_ = 0;
  wheel_ = wheelQueued_;
  wheelQueued_ = 0;
  submit_ = submitQueued_;
  submitQueued_ = false;

  // A touch that ended last frame is gone now.
  if (hasTouch_ && (touch_.phase == TouchPhase::Ended || touch_.phase == TouchPhase::Canceled)) hasTouch_ = false;

  bool moved = false;
  while (!queue_.empty()) {
    Event e = queue_.front();
    if (e.kind == Kind::Down) {
      if (hasTouch_) {
        // A down while the finger is already down (a lost up): carry on as a move.
        queue_.front().kind = Kind::Move;
        continue;
      }
      if (moved) break;
      queue_.pop_front();
      ++touch_.fingerId;
      touch_.position = e.pos;
      touch_.phase = TouchPhase::Began;
      hasTouch_ = true;
      down_ = true;
      return;
    }
    if (e.kind == Kind::Move) {
      queue_.pop_front();
      if (!hasTouch_) continue;  // hover without a button: not a touch
      touch_.position = e.pos;
      moved = true;
      continue;
    }
    // Up or Cancel.
    if (!hasTouch_) {
      queue_.pop_front();
      continue;
    }
    if (moved) break;  // report the move this frame, the end next frame
    queue_.pop_front();
    touch_.position = e.pos;
    touch_.phase = e.kind == Kind::Up ? TouchPhase::Ended : TouchPhase::Canceled;
    down_ = false;
    return;
  }
  if (hasTouch_) touch_.phase = moved ? TouchPhase::Moved : TouchPhase::Stationary;
}

}  // namespace eng
