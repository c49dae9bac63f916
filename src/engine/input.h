// Touch input (the first finger, from touch or mouse), the back key and text entry.
#pragma once

#include <deque>
#include <string>

#include "engine/math.h"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// Screen positions are pixels with the origin at the top-left corner, y growing down.
struct Touch {
  int fingerId = 0;
  Vec2 position;
  TouchPhase phase = TouchPhase::Began;
};

// Back ends feed raw pointer events at any time; the engine turns them into at most one
// phase change of the first touch per frame, so a quick tap still shows Began, then Ended.
class Input {
 public:
  // --- read by the game, valid for the current frame
  int TouchCount() const { return hasTouch_ ? 1 : 0; }
  const Touch& GetTouch(int /*index*/) const { return touch_; }
  bool BackPressed() const { return back_; }
  // Marks this frame's back key as handled (a focused text field took it).
  void ConsumeBack() { back_ = false; }
  // Text typed this frame (UTF-8) and the number of backspaces.
  const std::string& TextTyped() const { return text_; }
  int Backspaces() const { return backspaces_; }
  // The same typed text and backspaces in the order they came, a backspace as '\b'.
  const std::string& Edits() const { return edits_; }
  // Enter was pressed this frame (it ends typing in a text field).
  bool SubmitPressed() const { return submit_; }
  // Mouse-wheel notches turned this frame (positive: away from the user, towards the top).
  float WheelNotches() const { return wheel_; }

  // --- fed by back ends (window pixels; the game reads them relative to its screen's corner)
  void PointerDown(Vec2 p) { queue_.push_back({Kind::Down, p - origin_}); }
  void PointerMove(Vec2 p) { queue_.push_back({Kind::Move, p - origin_}); }
  void PointerUp(Vec2 p) { queue_.push_back({Kind::Up, p - origin_}); }
  // Where the game's screen begins in the window, in window pixels.
  void SetOrigin(Vec2 o) { origin_ = o; }
  void PointerCancel() { queue_.push_back({Kind::Cancel, touch_.position}); }
  void BackKey() { backQueued_ = true; }
  void TypeText(const std::string& utf8) {
    textQueued_ += utf8;
    editsQueued_ += utf8;
  }
  void Backspace() {
    ++backspacesQueued_;
    editsQueued_ += '\b';
  }
  void Wheel(float notches) { wheelQueued_ += notches; }
  void Submit() { submitQueued_ = true; }
  bool PointerIsDown() const { return down_; }

  // Called once at the start of every frame.
  void BeginFrame();
  void Reset() { *this = Input(); }

 private:
  enum class Kind { Down, Move, Up, Cancel };
  struct Event {
    Kind kind;
    Vec2 pos;
  };
  std::deque<Event> queue_;
  Vec2 origin_;
  Touch touch_;
  bool hasTouch_ = false;
  bool down_ = false;  // the finger is down after the events applied so far
  bool back_ = false, backQueued_ = false;
  std::string text_, textQueued_, edits_, editsQueued_;
  int backspaces_ = 0, backspacesQueued_ = 0;
  float wheel_ = 0, wheelQueued_ = 0;
  bool submit_ = false, submitQueued_ = false;
};

}  // namespace eng
