// Tweens of transforms, colours, fills, anchored positions and plain values; sequences;
// kill, complete, pause-all and play-all. Every tween belongs to an object and dies with it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/sprite.h"
#include "engine/ui.h"

namespace eng {

enum class Ease { Linear, OutQuad, InQuad, OutBack, InBack, InOutBack, OutBounce, OutQuart };
enum class Loop { Restart, Yoyo };
// Fast: the shortest way (wrapped to within 180 degrees). Beyond360: through the whole difference,
// from the start angle read back in [0, 360) (so 360 to 0 is no turn, 270 to 360 a quarter).
enum class RotateMode { Fast, Beyond360 };

// The value of an ease at t in [0, 1].
float Evaluate(Ease e, float t);

// A cheap handle to a tween (or a sequence) and the builder of its options. Using the handle
// of a finished or killed tween does nothing. A tween placed in a sequence is driven by it:
// its own Kill and Complete do nothing, and target-wide Kill/IsTweening skip it.
class TweenRef {
 public:
  TweenRef() = default;
  explicit TweenRef(uint64_t id) : id_(id) {}
  TweenRef& SetEase(Ease e);
  // Seconds before the tween starts; its start value is read when the delay ends.
  TweenRef& SetDelay(float seconds);
  // Loop count (-1 endless); duration is per loop.
  TweenRef& SetLoops(int loops, Loop type = Loop::Restart);
  // Advance with unscaled time.
  TweenRef& SetUnscaled(bool unscaled = true);
  // Called once, after the last loop (or when completed).
  TweenRef& OnComplete(std::function<void()> fn);
  bool IsActive() const;
  // With complete it jumps to the end and fires OnComplete; an endless tween is killed where
  // it stands without firing.
  void Kill(bool complete = false);
  void Complete();
  uint64_t Id() const { return id_; }

 private:
  uint64_t id_ = 0;
};

namespace tween {

// --- transforms (target: the object)
TweenRef Move(Object* o, Vec3 worldEnd, float duration);
TweenRef MoveX(Object* o, float worldX, float duration);
TweenRef MoveY(Object* o, float worldY, float duration);
TweenRef MoveZ(Object* o, float worldZ, float duration);
TweenRef LocalMove(Object* o, Vec3 localEnd, float duration);
TweenRef LocalMoveX(Object* o, float x, float duration);
TweenRef LocalMoveY(Object* o, float y, float duration);
TweenRef Scale(Object* o, Vec3 end, float duration);
TweenRef Scale(Object* o, float uniform, float duration);
TweenRef Rotate(Object* o, Vec3 worldEulerEnd, float duration, RotateMode mode = RotateMode::Fast);
TweenRef LocalRotate(Object* o, Vec3 localEulerEnd, float duration, RotateMode mode = RotateMode::Fast);
// Shakes the local rotation; ends at the start value. strength in degrees per axis.
TweenRef ShakeRotation(Object* o, float duration, Vec3 strength, int vibrato = 10, float randomness = 90);

// --- colours and alpha (target: the component)
TweenRef ColorTo(Sprite* s, Color end, float duration);
TweenRef Fade(Sprite* s, float alpha, float duration);
TweenRef ColorTo(TextLabel* t, Color end, float duration);
TweenRef Fade(TextLabel* t, float alpha, float duration);
TweenRef ColorTo(Image* i, Color end, float duration);
TweenRef Fade(Image* i, float alpha, float duration);
TweenRef ColorTo(UIText* t, Color end, float duration);
TweenRef Fade(UIText* t, float alpha, float duration);
TweenRef FillAmount(Image* i, float end, float duration);
TweenRef AnchorPos(RectTransform* r, Vec2 end, float duration);
TweenRef AnchorPosX(RectTransform* r, float x, float duration);
TweenRef AnchorPosY(RectTransform* r, float y, float duration);

// --- plain values through a getter (read at start) and a setter; owner's lifetime bounds it
TweenRef To(Object* owner, std::function<float()> get, std::function<void(float)> set, float end, float duration);
// Integer values: the setter gets the nearest integer at each step.
TweenRef ToInt(Object* owner, std::function<int()> get, std::function<void(int)> set, int end, float duration);

// --- the panel pulse: the uniform scale goes to scale over half seconds and back (two yoyo
// loops, 2 x half seconds in all), ending on the scale it had when it started
TweenRef Pulse(Object* o, float scale = 1.1f, float half = 0.2f);
// A pulse from rest: first kills the tweens that target the object (as Kill(o) does) and sets
// its scale to 1, so a pulse still running (opening, then closing at once) does not become the
// rest size.
TweenRef PulseFromRest(Object* o, float scale = 1.1f, float half = 0.2f);

// --- control. A target is the object (transform tweens, value tweens it owns) or a component.
// Kills the tweens of a target; with complete they jump to their end and fire OnComplete.
int Kill(const void* target, bool complete = false);
// Kills every tween owned by an object: its transform's, its components' and its value tweens.
int KillAllOn(const Object* o, bool complete = false);
int Complete(const void* target);
void KillAll(bool complete = false);
void CompleteAll();
void PauseAll();
void PlayAll();
bool IsTweening(const void* target);
size_t Count();

}  // namespace tween

// Tweens placed on one timeline. The sequence belongs to its owner object (and is its target
// for Kill and IsTweening). Completing it jumps every placed tween to the end and fires only
// the sequence's own OnComplete, not its callbacks; SetEase has no effect on a sequence.
class Sequence {
 public:
  explicit Sequence(Object* owner);
  // At the end of the timeline.
  Sequence& Append(TweenRef t);
  // At the start time of the last appended (or inserted) tween.
  Sequence& Join(TweenRef t);
  Sequence& Insert(float atSeconds, TweenRef t);
  Sequence& AppendInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> fn);
  Sequence& InsertCallback(float atSeconds, std::function<void()> fn);
  Sequence& SetLoops(int loops, Loop type = Loop::Restart);
  Sequence& SetDelay(float seconds);
  Sequence& SetUnscaled(bool unscaled = true);
  Sequence& OnComplete(std::function<void()> fn);
  float Duration() const;
  TweenRef Ref() const { return ref_; }

 private:
  TweenRef ref_;
};

}  // namespace eng
