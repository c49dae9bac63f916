// The game-over panel: the final score and best rolling up with a tick, the new-best
// presentation (dimmed screen, growing cup, fireworks, flash every 3 s) and the panel's buttons.
#pragma once

#include <string>

#include "engine/object.h"
#include "engine/rolling_number.h"
#include "engine/timer.h"
#include "engine/tween.h"
#include "engine/ui.h"
#include "play/ports.h"

class GameOver : public eng::SingleInstance<GameOver, port::GameOver> {
 public:
  // The final score's text.
  eng::CompRef<eng::UIText> txtScore;
  // The best score's text.
  eng::CompRef<eng::UIText> txtHighScore;
  // The panel body; its visibility is the panel's.
  eng::ObjRef frame;
  // The fireworks of the new-best presentation.
  eng::ObjRef fireWork;
  // The new-best label.
  eng::ObjRef newBestLabel;
  // The large cup that grows during the new-best presentation.
  eng::CompRef<eng::RectTransform> cupIconAnimation;
  // The small cup at rest.
  eng::CompRef<eng::RectTransform> cupIcon;
  // The light swept over the cup.
  eng::CompRef<eng::RectTransform> flash;
  // The flash's two ends, in the panel's layout units (relative to the cup's slot).
  static constexpr eng::Vec2 FLASH_START{-66.f, 38.8f};
  static constexpr eng::Vec2 FLASH_END{64.2f, -42.1f};
  // The button group that pops in once the scores have rolled up.
  eng::CompRef<eng::RectTransform> resumeButton;
  // The best-score label group, placed by the outcome.
  eng::CompRef<eng::RectTransform> labelBest;
  // The backdrop behind the panel, enabled while it is shown.
  eng::CompRef<eng::Image> image;
  // The full-screen dimmer of the new-best presentation.
  eng::CompRef<eng::Image> blackOut;


  // The value shown by txtScore (points); setting it writes its digits.
  int Score() const { return scoreRoll.Value(); }
  void Score(int value);
  // The value shown by txtHighScore (points); setting it writes its digits.
  int Best() const { return bestRoll.Value(); }
  void Best(int value);
  // Rolls Score to score (points) over 1.0 s, ticking "score" at once and every 0.287 s.
  void SetScore(int score) override;
  // Plays one tick of the score roll.
  void StepTime();
  // Rolls Best to bestScore (points) over 1.0 s, then pops the button group in over 0.5 s.
  void SetBest(int bestScore) override;
  // Rolls Score and Best to 0 over 0.5 s each.
  void ResetScore() override;
  // Opens the panel (with the new-best presentation when isHigh) or closes it with its pulse;
  // bestScore is not used: the controller hands the numbers over itself.
  void SetActive(bool isActive, bool isHigh, int bestScore) override;
  // One sweep of the light over the cup: 1.0 s across, then hidden and back in 0.5 s.
  void MoveFlash();
  // True while the panel body is shown.
  bool IsActive() const override;
  // Stops every animation, saves a game still running and fades out to the menu.
  void HomeButton();
  // Starts a new game and closes the panel (also the back key's action).
  void ReSetButton() override;
  // Opens the leaderboard on its three tables.
  void RankButton();
  // Stops the rate prompt for good and opens the store page.
  void RateButton();
  // Shares the store link without a picture.
  void ShareButton();
  // Logs "Inter closed!".
  void InterstitialAdClosed();

 private:
  // The labels' values and rolls; a roll writes the digits of every value it passes.
  eng::RollingNumber scoreRoll{this, [this](int v) {
                                 if (txtScore) txtScore->text = std::to_string(v);
                               }};
  eng::RollingNumber bestRoll{this, [this](int v) {
                                if (txtHighScore) txtHighScore->text = std::to_string(v);
                              }};
  void Pulse(std::function<void()> done);
};
