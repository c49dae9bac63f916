// The loading screen: loads the settings, counts to 100 % over 1.5 s (never ahead of the
// start-up work behind it), then opens the play scene of the last mode (Classic 8X8 during the
// first tutorial) or the menu once that work is done.
#pragma once

#include <functional>
#include <string>

#include "engine/object.h"
#include "engine/timer.h"
#include "engine/tween.h"
#include "engine/ui.h"

class LoadingController : public eng::Behaviour {
  ENG_KIND(LoadingController);
 public:
  // The loading bar, drawn by fill amount from 0 to 1.
  eng::CompRef<eng::Image> barLoading;
  // The title; it grows in from scale 0.
  eng::ObjRef title;
  // The full-screen black fader, hidden until the bar is full.
  eng::CompRef<eng::Image> blackIn;
  // A decoration that turns once (-360 degrees over 1.5 s).
  eng::ObjRef particle;
  // A decoration that spins every frame.
  eng::ObjRef cube;
  // A light effect, hidden when the bar is full.
  eng::ObjRef lightParticle;
  // The percentage text.
  eng::CompRef<eng::UIText> txtPercent;

  // The start-up work behind the bar (none when null: the bar only counts the time). Called
  // once a frame, it lets the work go on (a slice of it where it runs on this thread) and
  // returns the share of it done, 0 to 1. The bar and the percentage never show more.
  std::function<float()> workProgress;
  // Where set, waits until that share of the work is done. A run that must come out the same
  // every time (headless) sets it: each frame then waits for the work to reach what the clock
  // shows, so the bar's pictures depend on the frame count alone.
  std::function<void(float)> waitForWork;

  // Loads the stored settings (Data::InitStatic).
  void Awake() override;
  // Starts the music, the title, the count and the bar.
  void Start() override;
  // Turns the cube by 100 degrees per second about each axis.
  void Update() override;
  // Passes the pause state to the advertising side.
  void OnApplicationPause(bool paused) override;

  // The shown percentage; setting it writes txtPercent as grouped digits and "%".
  int Percent() const { return percent; }
  void Percent(int value);

  // Formats value with grouped digits and no decimals ("1,234").
  static std::string GroupDigits(int value);
  // The scene the loading screen hands over to for the current Data (and applies Data::Init
  // when that is the play scene).
  static std::string NextScene();

 private:
  int percent = 0;
  float work = 1;        // the share of the start-up work done, as last read
  float elapsed = 0;     // seconds of the count so far
  bool barFull = false;  // the count has reached its end (the work may not have)
  void Follow();
  void BarFull();
  void FadeDone();
};
