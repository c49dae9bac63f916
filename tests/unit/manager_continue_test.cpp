// The continue check and the end of a game: tints and the single-placement hint, turned copies
// in Rotate Mode, the offer, the game-over sequence with no advertising side, the back key.
#include <gtest/gtest.h>

#include <algorithm>

#include <set>

#include "manager_test_support.h"

namespace {

// The tests of the continue check call Start, then replace the dealt tray with SetTray and leave
// chosen cells free with FillAllBut. The outcome then rests on known pieces and known gaps, not on
// the random deal.
class Continue : public mtest::PlayScene {
 protected:
  // Id 0: one square; id 1: a vertical bar of three; others: one square.
  void Start(TypeOfGame mode) {
    Mode(mode);
    BuildBoard();
    StartManager([](int id) {
      if (id == 1) return mtest::Shape{{0, 0}, {0, 1}, {0, 2}};
      return mtest::Shape{{0, 0}};
    });
  }
  // One entry is listed for each cell of the hinted placement: 1 for the single square, 3 for the
  // bar.
  size_t Hints() const { return cells->listUnique.size(); }
};

TEST_F(Continue, OnePlacementLeftIsHintedTwoAreNot) {
  Start(TypeOfGame::GAME_88);
  SetTray({0});
  FillAllBut({{3, 4}});
  manager->CheckAbilitiContinue();
  EXPECT_EQ(Hints(), 1u);
  EXPECT_TRUE(manager->blocks[0]->isVisible);
  EXPECT_FALSE(Data::isGameOver);

  // Clears the first hint, so that the 0 expected below is the second check's own result.
  cells->ResetUnique();
  FillAllBut({{3, 4}, {6, 1}});
  manager->CheckAbilitiContinue();
  EXPECT_EQ(Hints(), 0u);
  EXPECT_FALSE(Data::isGameOver);
}

TEST_F(Continue, PiecesThatFitNowhereAreDimmed) {
  Start(TypeOfGame::GAME_88);
  SetTray({1, 0});
  // With one free cell the bar of three has no place and the single square has exactly one, so the
  // same check both dims a piece and gives a hint.
  FillAllBut({{0, 0}});
  manager->CheckAbilitiContinue();
  EXPECT_FALSE(manager->blocks[0]->isVisible);
  EXPECT_TRUE(manager->blocks[1]->isVisible);
  EXPECT_EQ(Hints(), 1u);
}

TEST_F(Continue, BlockedBoardWithoutAdvertsEndsTheGame) {
  Start(TypeOfGame::GAME_88);
  // Stored beforehand so that its removal at the end of the game can be seen.
  SettingsStore::SetString(Data::KEY_GAME_DATA, "{}");
  SetTray({0});
  FillAllBut({});
  // The score has to be above 0, since a blocked board at 0 gets a new tray instead. The best is
  // higher than the score, so the stored 90 cannot be the final score written by mistake.
  manager->score = 40;
  manager->bestScore = 90;
  manager->CheckAbilitiContinue();
  EXPECT_TRUE(Data::isGameOver);
  EXPECT_TRUE(Data::isPauseGame);
  EXPECT_FALSE(manager->isSaveMe);
  EXPECT_EQ(SettingsStore::GetInt(Data::KEY_BEST_SCORE), 90);
  EXPECT_FALSE(SettingsStore::HasKey(Data::KEY_GAME_DATA));
  EXPECT_EQ(Played("over"), 1);
  EXPECT_TRUE(manager->spriteEnd->gameObject->ActiveSelf());
  EXPECT_EQ(manager->spriteEnd->picture, MyResources::instance->endsName[0]);
  // The panel must still be closed 2.4 seconds after the end and open at 2.6, which pins the delay
  // between the two.
  StepSeconds(2.4f);
  EXPECT_EQ(Data::idPopup, 0);
  StepSeconds(0.2f);
  EXPECT_EQ(Data::idPopup, 2);
  // The banner goes as the panel opens: wider than the panel, it would show either side of it.
  EXPECT_FALSE(manager->spriteEnd->gameObject->ActiveSelf());
  StepSeconds(0.5f);
  EXPECT_FALSE(manager->spriteEnd->gameObject->ActiveSelf());
  // Touches are no longer read.
  eng::E().input.PointerDown({360, 1000});
  eng::E().Step(1.f / 60.f);
  EXPECT_FALSE(manager->isBlockTouched);
}

TEST_F(Continue, ScoreZeroDealsANewTrayInsteadOfEnding) {
  Start(TypeOfGame::GAME_88);
  // A tray of one and a tray of three, none of which fits (as a restored game can be).
  for (const std::vector<int>& tray : {std::vector<int>{1}, std::vector<int>{1, 1, 1}}) {
    SetTray(tray);
    // The raw pointers only serve to compare identity. The CompRefs turn false when their piece is
    // destroyed, which is checked after the next step.
    std::vector<Block*> old;
    std::vector<eng::CompRef<Block>> oldRefs;
    for (auto& b : manager->blocks) old.push_back(b.get()), oldRefs.push_back(b);
    FillAllBut({{0, 0}});
    manager->score = 0;
    manager->CheckAbilitiContinue();
    EXPECT_FALSE(Data::isGameOver);
    // Three new pieces, one per slot: the ones that fit nowhere have gone.
    ASSERT_EQ(manager->blocks.size(), 3u);
    // A set drops duplicates, so three pieces that fill {0, 1, 2} must each have a slot of their
    // own.
    std::set<int> slots;
    for (auto& b : manager->blocks) {
      ASSERT_TRUE(b);
      EXPECT_EQ(std::count(old.begin(), old.end(), b.get()), 0);
      slots.insert(b->idPosInBot);
    }
    EXPECT_EQ(slots, (std::set<int>{0, 1, 2}));
    eng::E().Step(1.f / 60);
    for (auto& b : oldRefs) EXPECT_FALSE(b) << "a replaced piece is destroyed";
    // They slide into their slots.
    StepSeconds(0.6f);
    for (auto& b : manager->blocks) EXPECT_NEAR(b->gameObject->Position().x, Manager::SlotX(b->idPosInBot), 1e-4f);
  }
}

TEST_F(Continue, OfferOpensOnceWhenAVideoIsReady) {
  Start(TypeOfGame::GAME_88);
  mtest::FakeAdverts ads;
  mtest::FakeOffer offer;
  ads.reward = true;
  port::AdsController::instance.Set(&ads);
  port::SaveMe::instance.Set(&offer);
  SettingsStore::SetString(Data::KEY_GAME_DATA, "{}");
  SetTray({0});
  FillAllBut({});
  manager->score = 55;
  manager->bestScore = 55;
  manager->CheckAbilitiContinue();
  // While the offer is open the game counts as over but not as paused, and the end sound has not
  // been played. The best score is stored and the saved game removed already at this point, before
  // the player has answered.
  EXPECT_EQ(offer.shown, std::vector<int>{55});
  EXPECT_TRUE(manager->isSaveMe);
  EXPECT_TRUE(Data::isGameOver);
  EXPECT_FALSE(Data::isPauseGame);
  EXPECT_EQ(SettingsStore::GetInt(Data::KEY_BEST_SCORE), 55);
  EXPECT_FALSE(SettingsStore::HasKey(Data::KEY_GAME_DATA));
  EXPECT_EQ(Played("over"), 0);

  // Declining with the back key ends the game.
  Data::idPopup = 7;
  eng::E().input.BackKey();
  eng::E().Step(1.f / 60.f);
  EXPECT_EQ(offer.hidden, 1);
  EXPECT_EQ(Played("over"), 1);

  // A second blocked board in the same game ends it without an offer.
  Data::isGameOver = false;
  manager->CheckAbilitiContinue();
  EXPECT_EQ(offer.shown.size(), 1u);
  EXPECT_EQ(Played("over"), 2);
}

TEST_F(Continue, InterstitialFirstThenThePanelOnResume) {
  Start(TypeOfGame::GAME_88);
  mtest::FakeAdverts ads;
  mtest::FakeGameOver panel;
  ads.interstitial = true;
  port::AdsController::instance.Set(&ads);
  port::GameOver::instance.Set(&panel);
  manager->score = 10;
  manager->GameOverFunction();
  StepSeconds(2.6f);
  EXPECT_EQ(ads.interstitialsShown, 1);
  // The interstitial takes the panel's turn after the delay. The panel is held back until the
  // application has been paused and resumed, which the two broadcasts below imitate.
  EXPECT_TRUE(panel.opened.empty());
  eng::E().BroadcastApplicationPause(true);
  eng::E().BroadcastApplicationPause(false);
  ASSERT_EQ(panel.opened.size(), 1u);
  // The next game over shows the panel at once.
  Data::isShowInterstitial = false;
  manager->GameOverFunction();
  StepSeconds(2.6f);
  EXPECT_EQ(ads.interstitialsShown, 1);
  EXPECT_EQ(panel.opened.size(), 2u);
  EXPECT_TRUE(Data::isShowInterstitial);
}

TEST_F(Continue, RotateModeKeepsPlayingWhenATurnedCopyFits) {
  Start(TypeOfGame::GAME_ROTATE);
  SetTray({1});
  FillAllBut({{0, 0}, {0, 1}, {0, 2}});
  // Above 0 so that the last check can end the game; at 0 it would deal a new tray.
  manager->score = 30;
  for (float angle : {0.f, 90.f, 180.f, 270.f}) {
    manager->blocks[0]->Rotate(angle);
    // One turn is left for each angle, set anew in every round so that no round depends on what
    // the one before used up.
    Data::countRotate = 1;
    cells->ResetUnique();
    // Asks whether the piece fits as it lies, without turning it. The free cells form one line, so
    // the bar fits at two of the four angles and needs a turned copy at the other two.
    const bool uprightFits = manager->CheckAbilitiBlock(manager->blocks[0].get());
    manager->CheckAbilitiContinue();
    EXPECT_FALSE(Data::isGameOver) << angle;
    if (!uprightFits) {
      // The hint covers the three cells the turned copy would fill, while the piece itself is
      // dimmed because it does not fit as it lies.
      EXPECT_EQ(Hints(), 3u) << angle;
      EXPECT_FALSE(manager->blocks[0]->isVisible) << angle;
    }
    // Trying turned copies must leave none of them in the tray.
    EXPECT_EQ(manager->blocks.size(), 1u) << angle;
  }
  // At angle 0 the bar does not fit the gap as it lies. With no turns left nothing can be placed,
  // and the same board that went on above now ends the game.
  manager->blocks[0]->Rotate(0.f);
  Data::countRotate = 0;
  manager->CheckAbilitiContinue();
  EXPECT_TRUE(Data::isGameOver);
}

TEST_F(Continue, ReplayStartsAFreshGame) {
  Start(TypeOfGame::GAME_88);
  manager->SetScore(200);
  manager->isSaveMe = true;
  manager->GameOverFunction();
  // Long enough for the end sequence to run through, so replay starts from the state with the
  // panel open.
  StepSeconds(2.6f);
  manager->RePlayButton();
  EXPECT_FALSE(Data::isGameOver);
  EXPECT_FALSE(Data::isPauseGame);
  EXPECT_EQ(Data::idPopup, 0);
  EXPECT_EQ(manager->score, 0);
  EXPECT_FALSE(manager->isSaveMe);
  // SetScore(200) raised the best along with the score; replay clears only the score.
  EXPECT_EQ(manager->bestScore, 200);
  EXPECT_EQ(manager->blocks.size(), 3u);
  EXPECT_FALSE(manager->spriteEnd->gameObject->ActiveSelf());
}

TEST_F(Continue, ScoreAddsAndRaisesTheBestLive) {
  Start(TypeOfGame::GAME_88);
  manager->bestScore = 100;
  // 60 stays under the best of 100; the second 60 makes 120, which passes it and moves the best
  // along.
  manager->SetScore(60);
  EXPECT_FALSE(manager->isHighScore);
  manager->SetScore(60);
  EXPECT_EQ(manager->score, 120);
  EXPECT_EQ(manager->bestScore, 120);
  EXPECT_TRUE(manager->isHighScore);
  // The manager's own numbers are right at once. Those of the UI are read after 2.1 seconds, by
  // when both must have arrived at 120.
  StepSeconds(2.1f);
  EXPECT_EQ(GamePlayUI::instance->Score(), 120);
  EXPECT_EQ(GamePlayUI::instance->Best(), 120);
}

TEST_F(Continue, BackKeyActsOnTheOpenPanelOutsideTutorials) {
  Start(TypeOfGame::GAME_88);
  mtest::FakeHud hud;
  mtest::FakeGameOver panel;
  port::GamePlayUI::instance.Set(&hud);
  port::GameOver::instance.Set(&panel);
  eng::E().input.BackKey();
  eng::E().Step(1.f / 60.f);
  EXPECT_EQ(hud.settingClicks, 1);
  Data::idPopup = 2;
  eng::E().input.BackKey();
  eng::E().Step(1.f / 60.f);
  EXPECT_EQ(panel.replays, 1);
  // Popup 2 is still set, so the unchanged replay count is due to the tutorial flag alone.
  Data::isTutorial = true;
  eng::E().input.BackKey();
  eng::E().Step(1.f / 60.f);
  EXPECT_EQ(panel.replays, 1);
}

TEST_F(Continue, TouchOnAPiecePicksItUpUnlessPaused) {
  Start(TypeOfGame::GAME_88);
  StepSeconds(0.6f);  // the tray has slid in
  mtest::FakeHud hud;
  port::GamePlayUI::instance.Set(&hud);
  Block* piece = manager->blocks[1].get();
  // The touch point is worked out once from the piece at rest and used for both presses; on a
  // piece still sliding it would miss.
  const eng::Vec2 screen = eng::E().camera.WorldToScreenPoint(piece->gameObject->Position());
  Data::isPauseGame = true;
  Data::idPopup = 1;
  eng::E().input.PointerDown(screen);
  eng::E().Step(1.f / 60.f);
  EXPECT_FALSE(manager->isBlockTouched);
  EXPECT_EQ(hud.settingClicks, 1);  // a tap beside the menu's buttons closes it
  // The finger has to lift first, so that the next PointerDown is a new press.
  eng::E().input.PointerUp(screen);
  eng::E().Step(1.f / 60.f);

  Data::idPopup = 0;
  // The test set the pause itself and does not clear it, so handling the tap beside the menu did.
  EXPECT_FALSE(Data::isPauseGame);
  eng::E().input.PointerDown(screen);
  eng::E().Step(1.f / 60.f);
  EXPECT_TRUE(manager->isBlockTouched);
  EXPECT_EQ(manager->blockTouched.get(), piece);
  eng::E().input.PointerUp(screen);
  eng::E().Step(1.f / 60.f);
  EXPECT_FALSE(manager->isBlockTouched);
}

}  // namespace
