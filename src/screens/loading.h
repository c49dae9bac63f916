// The loading screen: loads the settings, counts to 100 % over 1.5 s, then opens the play
// scene of the last mode (Classic 8X8 during the first tutorial) or the menu.
#pragma once

#include <string>

#include "engine/object.h"
#include "engine/timer.h"
#include "engine/tween.h"
#include "engine/ui.h"

class LoadingController : public eng::Behaviour {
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
  void BarFull();
  void FadeDone();
};
