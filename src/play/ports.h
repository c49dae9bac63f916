// What the play controller sees of the components that live in the screens, the modes, the
// leaderboard and the adverts (engine/single.h explains ports). Each is named after the
// component that implements it; its method bodies are what the game does while that
// component does not exist (Any() answers with them).
#pragma once

#include <string>
#include <vector>

#include "board/data.h"
#include "engine/math.h"
#include "engine/single.h"
#include "services/ads_port.h"

class Block;

namespace port {

// The heads-up display: score labels, the bar, the sound switch and the pause panel.
class GamePlayUI : public eng::Port<GamePlayUI> {
 public:
  // Rolls the score label to score (points).
  virtual void SetScore(int /*score*/) {}
  // Rolls the best-score label to bestScore (points).
  virtual void SetBest(int /*bestScore*/) {}
  // Reads the mode's best from the settings store, rolls the score to 0 and the best to it.
  virtual void ResetScore() {}
  // Slides the bar in below the screen's top-left corner (world units), notch offset delta.
  virtual void MoveIn(eng::Vec3 /*topLeft*/, float /*delta*/, bool /*isNotch*/) {}
  // Shows the sound switch for Data::isSound.
  virtual void SetStatesSound() {}
  // Opens or closes the pause panel (toggles Data::isPauseGame).
  virtual void SettingClick() {}
  // The pause panel's sound on/off button.
  virtual void SoundButton() {}
  // The pause panel's replay button.
  virtual void ReSetButton() {}
  // The pause panel's leaderboard button.
  virtual void RankButton() {}
  // The pause panel's back-to-menu button.
  virtual void MenuButton() {}
  // The world y of the menu button plus delta (world units), for the guide's hand.
  virtual float PosYMenuButton(float delta) const { return delta; }
};

// The game-over panel.
class GameOver : public eng::Port<GameOver> {
 public:
  // Opens (true) or closes the panel with the game's high-score flag and best score (points).
  virtual void SetActive(bool /*isActive*/, bool /*isHighScore*/, int /*bestScore*/) {}
  // True while the panel is showing.
  virtual bool IsActive() const { return false; }
  // Puts its score counters back to 0.
  virtual void ResetScore() {}
  // Its replay button (also the back key while it is open).
  virtual void ReSetButton() {}
  // The score (points) it counts up to.
  virtual void SetScore(int /*score*/) {}
  // The best score (points) it shows.
  virtual void SetBest(int /*bestScore*/) {}
};

// The continue offer.
class SaveMe : public eng::Port<SaveMe> {
 public:
  // Opens the offer showing score (points).
  virtual void Show(int /*score*/) {}
  // Closes the offer.
  virtual void Hide() {}
};

// The rate prompt.
class Rate : public eng::Port<Rate> {
 public:
  // Opens (true) or closes the prompt.
  virtual void SetActive(bool /*isActive*/) {}
};

// The advertising controller's port (port::AdsController) lives with it in services/.

// The rotate mode's button.
class ButtonRotate : public eng::Port<ButtonRotate> {
 public:
  // The finger went down on the button.
  virtual void Down() {}
  // The finger left the button.
  virtual void Up() {}
  // No charges, no load, no spin.
  virtual void ResetRotate() {}
  // Restores charges and star load from a saved game.
  virtual void SetData(int /*countRotate*/, int /*countLoad*/) {}
  // The star load toward the next charge (0 to 5), for saving.
  virtual int GetCountLoad() const { return 0; }
  // Adds delta rotation charges (a piece's turn takes one: -1).
  virtual void SetCountRotate(int /*delta*/) {}
  // Adds per star points to the load; six make a charge.
  virtual void SetLoad(int /*per*/) {}
};

// The Game Time clock.
class TimeCount : public eng::Port<TimeCount> {
 public:
  // Shows (and starts) or hides the clock with seconds left.
  virtual void SetActive(bool /*isActive*/, float /*countTimeLeft*/) {}
  // Stops (true) or restarts the once-a-second tick.
  virtual void PauseTime(bool /*isPause*/) {}
  // Seconds left on the clock.
  virtual float CountTimeLeft() const { return 0.f; }
};

// The tutorial's guide: the pointing hand and the text of the current step.
class TutorialGuide : public eng::Port<TutorialGuide> {
 public:
  // Refreshes the guide for the current mode and step; shows the hand when isActive.
  virtual void SetGuilHand(bool /*isActive*/) {}
  // An accepted drop of a tutorial board's piece (block, destroyed right after): advance the
  // tutorial.
  virtual void AfterDrop(Block* /*block*/) {}
  // A tap on nothing during a tutorial (the steps that wait for a tap anywhere).
  virtual void TapEmpty() {}
};

// The leaderboard panel.
class LeaderBoard : public eng::Port<LeaderBoard> {
 public:
  // Opens the panel in its loading state.
  virtual void Show() {}
  virtual void Hide() {}
  // Shows or hides the loading indicator.
  virtual void SetActiveLoading(bool /*isActive*/) {}
  // Builds the list from a table (the first fill in this scene).
  virtual void SetData(const RankTable& /*rank*/) {}
  // Refills the list that exists from a table, keeping its scroll position.
  virtual void RefeshAgainData(const RankTable& /*rank*/) {}
  // Appends a further page of rows to the list (empty: the load ends with nothing new).
  virtual void DoLoadMoreDataSource(const std::vector<RankPlayer>& /*players*/) {}
  // Shows or hides its notice with text.
  virtual void SetActiveNoti(bool /*isActive*/, const std::string& /*text*/) {}
};

// The leaderboard client.
class DataServer : public eng::Port<DataServer> {
 public:
  // 2 opens the leaderboard, 3 fetches one more page, 4 only reports the stored best score.
  virtual void Request(int /*idAction*/, bool /*isLoad*/) {}
};

}  // namespace port
