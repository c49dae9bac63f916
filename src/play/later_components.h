// Small interfaces through which the play controller reaches panels, adverts, mode gadgets,
// music and the leaderboard client that arrive later. Each has one static instance pointer,
// null until its component registers itself; a null instance means the call does nothing
// (and the advertising side answers "no video, no interstitial").
#pragma once

#include <string>

#include "engine/math.h"

// The heads-up display's bar, sound switch and pause panel (the score labels are GamePlayUI's).
class HudPanel {
 public:
  static inline HudPanel* instance = nullptr;
  virtual ~HudPanel() = default;
  // Slides the bar in below the screen's top-left corner (world units), notch offset delta.
  virtual void MoveIn(eng::Vec3 topLeft, float delta, bool isNotch) = 0;
  // Shows the sound switch for Data::isSound.
  virtual void SetStatesSound() = 0;
  // Opens or closes the pause panel (toggles Data::isPauseGame).
  virtual void SettingClick() = 0;
  // The pause panel's sound on/off button.
  virtual void SoundButton() = 0;
  // The pause panel's replay button.
  virtual void ReSetButton() = 0;
  // The pause panel's leaderboard button.
  virtual void RankButton() = 0;
  // The pause panel's back-to-menu button.
  virtual void MenuButton() = 0;
};

// The game-over panel.
class GameOverPanel {
 public:
  static inline GameOverPanel* instance = nullptr;
  virtual ~GameOverPanel() = default;
  // Opens (true) or closes the panel with the game's high-score flag and best score (points).
  virtual void SetActive(bool isActive, bool isHighScore, int bestScore) = 0;
  // True while the panel is showing.
  virtual bool IsActive() const = 0;
  // Puts its score counters back to 0.
  virtual void ResetScore() = 0;
  // Its replay button (also the back key while it is open).
  virtual void ReSetButton() = 0;
  // The score (points) it counts up to.
  virtual void SetScore(int score) = 0;
  // The best score (points) it shows.
  virtual void SetBest(int bestScore) = 0;
};

// The continue offer.
class ContinueOffer {
 public:
  static inline ContinueOffer* instance = nullptr;
  virtual ~ContinueOffer() = default;
  // Opens the offer showing score (points).
  virtual void Show(int score) = 0;
  // Closes the offer.
  virtual void Hide() = 0;
};

// The rate prompt.
class RatePrompt {
 public:
  static inline RatePrompt* instance = nullptr;
  virtual ~RatePrompt() = default;
  // Opens (true) or closes the prompt.
  virtual void SetActive(bool isActive) = 0;
};

// The advertising controller.
class AdvertControl {
 public:
  static inline AdvertControl* instance = nullptr;
  virtual ~AdvertControl() = default;
  virtual void ShowBanner() = 0;
  // True when a rewarded video is ready to be shown.
  virtual bool IsLoadedReward() = 0;
  // True when an interstitial is ready to be shown.
  virtual bool IsLoadedInterstitial() = 0;
  virtual void ShowInterstitial() = 0;
  // Tells the advertising side that the application was paused (true) or resumed.
  virtual void OnApplicationPause(bool paused) = 0;
  // Hides the banner (the loading screen and the menu show none). A controller without
  // banners has nothing to hide.
  virtual void HideBanner() {}
  // Starts a rewarded video; its outcome comes back through Data::isViewVideo and
  // Data::isFinishVideoReward. A controller without videos starts nothing.
  virtual void ShowReward() {}

  // With no controller: no video, no interstitial.
  static bool RewardReady() { return instance && instance->IsLoadedReward(); }
  static bool InterstitialReady() { return instance && instance->IsLoadedInterstitial(); }
};

// The rotate mode's button.
class RotateButton {
 public:
  static inline RotateButton* instance = nullptr;
  virtual ~RotateButton() = default;
  // The finger went down on the button.
  virtual void Down() = 0;
  // The finger left the button.
  virtual void Up() = 0;
  // No charges, no load, no spin.
  virtual void ResetRotate() = 0;
  // Restores charges and star load from a saved game.
  virtual void SetData(int countRotate, int countLoad) = 0;
  // The star load toward the next charge (0 to 5), for saving.
  virtual int GetCountLoad() const = 0;
  // Adds delta rotation charges (a piece's turn takes one: -1).
  virtual void SetCountRotate(int delta) = 0;
};

// The Game Time clock.
class TimeClock {
 public:
  static inline TimeClock* instance = nullptr;
  virtual ~TimeClock() = default;
  // Shows (and starts) or hides the clock with seconds left.
  virtual void SetActive(bool isActive, float countTimeLeft) = 0;
  // Stops (true) or restarts the once-a-second tick.
  virtual void PauseTime(bool isPause) = 0;
  // Seconds left on the clock.
  virtual float CountTimeLeft() const = 0;
};

// The tutorial guide: hand, text and the steps of each mode's tutorial.
class TutorialGuide {
 public:
  static inline TutorialGuide* instance = nullptr;
  virtual ~TutorialGuide() = default;
  // Refreshes the guide for the current mode and step; shows the hand when isActive.
  virtual void SetGuilHand(bool isActive) = 0;
  // An accepted drop of a tutorial board's piece: advance the tutorial.
  virtual void AfterDrop() = 0;
  // A tap on nothing during a tutorial (the steps that wait for a tap anywhere).
  virtual void TapEmpty() = 0;
};

// The leaderboard panel.
class LeaderBoardPanel {
 public:
  static inline LeaderBoardPanel* instance = nullptr;
  virtual ~LeaderBoardPanel() = default;
  virtual void Hide() = 0;
  // Shows or hides its notice with text.
  virtual void SetActiveNoti(bool isActive, const std::string& text) = 0;
};

// The leaderboard client.
class LeaderBoardClient {
 public:
  static inline LeaderBoardClient* instance = nullptr;
  virtual ~LeaderBoardClient() = default;
  // 2 opens the leaderboard, 3 fetches one more page, 4 only reports the stored best score.
  virtual void Request(int idAction, bool isLoad) = 0;
};

// The background music.
class MusicControl {
 public:
  static inline MusicControl* instance = nullptr;
  virtual ~MusicControl() = default;
  virtual bool IsPlaying() const = 0;
  // Plays the background music at volume (0..1).
  virtual void Play(float volume) = 0;
  // Pauses the background music (the continue offer plays its own tune meanwhile).
  virtual void Pause() {}
  // Plays the continue offer's tune at volume (0..1); silent while sound is off.
  virtual void PlaySave(float /*volume*/) {}
  // Pauses the continue offer's tune.
  virtual void PauseSave() {}
};
