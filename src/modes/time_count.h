// Game Time's clock: the seconds left with their bar, the once-a-second tick that ends the
// game at zero, and the rising "+N" label of collected bonus time.
#pragma once

#include <string>

#include "engine/object.h"
#include "engine/single.h"
#include "engine/sprite.h"
#include "engine/timer.h"
#include "play/ports.h"

// The clock panel of the play scene. It lives in every mode; only Game Time shows it.
class TimeCount : public eng::SingleInstance<TimeCount, port::TimeCount> {
 public:
  // The bar's drawn size at full time, in world units.
  static constexpr float kBarWidth = 2.12f;
  static constexpr float kBarHeight = 0.23f;

  // The clock panel; shown only in Game Time.
  eng::ObjRef frame;
  // The seconds left, as whole seconds.
  eng::CompRef<eng::TextLabel> txtTime;
  // Template (inactive, under frame) of the rising bonus label, copied for each bonus.
  eng::CompRef<eng::TextLabel> addTime;
  // The time bar; its width is set here, its left end stays where the scene put it.
  eng::CompRef<eng::Sprite> sprRender;
  // Seconds left.
  float countTimeLeft = 0.f;
  // Full time, in seconds.
  float maxTime = 120.f;

  // Shows (and starts from seconds left, first tick 2 s later) or hides the clock;
  // every timer of the clock stops either way. Hiding keeps the seconds left.
  void SetActive(bool isActive, float seconds) override;
  // One tick: a second off and the items ticked, or, with no time left, the end of the game.
  void StepTime();
  // true stops the tick; false starts it again (first tick after 2 s), never twice at once.
  void PauseTime(bool isPause) override;
  // Shows "+addTime" rising from the panel, then adds addTime seconds (at most up to
  // maxTime), unless the game has ended meanwhile.
  void AddTime(int addTime);
  float CountTimeLeft() const override { return countTimeLeft; }
  // The application going to the background stops a running clock; coming back restarts it
  // where it stood within its second.
  void OnApplicationPause(bool paused) override;

  // The tick timer is running.
  bool IsTicking() const;
  // The label text for seconds left: whole seconds, rounded up, never below 0.
  static std::string Format(float seconds);
  // A bonus as its labels show it: "+" and the seconds.
  static std::string FormatBonus(int seconds);

 private:
  // Shows countTimeLeft on the label and the bar.
  void ShowTime();
  void StartTicking(float first);
  // The clock has been started by SetActive and not hidden since.
  bool active_ = false;
  // The time ran out: the end of the game is under way, the tick stays stopped.
  bool expired_ = false;
  // Clock time (scaled seconds) at which the next tick is due.
  float nextTickAt_ = 0.f;
  // The application went to the background with the clock running; the part of the second
  // that was left.
  bool resumeOnReturn_ = false;
  float leftOfSecond_ = 0.f;
  // The game-over flow 1 s after the time ran out.
  eng::TimerRef gameOverTimer_;
};
