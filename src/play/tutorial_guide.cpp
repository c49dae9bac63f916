// The tutorials' guide and steps (tutorial_guide.h).
#include "play/tutorial_guide.h"

#include <algorithm>
#include <array>

#include "board/data.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/sprite.h"
#include "engine/tween.h"
#include "play/block.h"
#include "play/manager.h"
#include "play/tutorial.h"
#include "services/settings_store.h"

namespace tutorial {

namespace {

// Shortens the tables below; positions are world units, and SetGuilHand adds the common z,
// kGuideZ.
constexpr eng::Vec2 P(float x, float y) { return {x, y}; }

// The hand of the first tutorial's last steps sits this far right of the button it taps (its
// finger leans left of its centre).
constexpr float kHandRightOfButton = 0.62f;

// Equal start and end are what GuideStep::IsTap tests for, so a step built here gets the press
// loop instead of the drag loop.
GuideStep Tap(eng::Vec2 at) { return {at, at, std::nullopt, {}}; }
GuideStep Drag(eng::Vec2 from, eng::Vec2 to) { return {from, to, std::nullopt, {}}; }
// Takes the step by value and returns the changed copy, so one drag can be given several texts, as
// the sudoku table does.
GuideStep Said(GuideStep s, const char* text, eng::Vec2 at) {
  s.text = text;
  s.textAt = at;
  return s;
}

template <size_t N>
const GuideStep& Row(const std::array<GuideStep, N>& rows, int step) {
  // Clamping keeps a counter outside the table on a real row: with 6 rows, step 7 shows row 5 and
  // step -1 shows row 0.
  return rows[static_cast<size_t>(std::clamp(step, 0, static_cast<int>(N) - 1))];
}

}  // namespace

// Each table is local and Row returns a reference into it; returning GuideStep by value copies the
// row before the table goes away.
GuideStep GuideFor(float menuY, float pauseX, float menuX) {
  switch (Data::PlayedMode()) {
    case TypeOfGame::GAME_88: {
      // Rows 0 to 3 are drags from the tray to the board. Rows 4 and 5 follow the buttons: with
      // pauseX 2.72 the hand stands at x 3.34, with menuX 1.55 at 2.17, both at height menuY.
      const std::array<GuideStep, 6> rows = {{
          Drag(P(0.368f, -4.449f), P(0.368f, 0.197f)),
          Drag(P(0.368f, -4.49f), P(0.787f, 0.607f)),
          Drag(P(0.37f, -4.48f), P(0.38f, 0.57f)),
          Drag(P(0.36f, -4.46f), P(0.4f, 0.57f)),
          Tap(P(pauseX + kHandRightOfButton, menuY)),
          Tap(P(menuX + kHandRightOfButton, menuY)),
      }};
      return Row(rows, Data::countHelp);
    }
    case TypeOfGame::GAME_TIME: {
      const std::array<GuideStep, 3> rows = {{
          Said(Tap(P(0.5f, -3.4f)), "You only have 120 SECONDS to play", P(0.f, -4.f)),
          Said(Tap(P(1.1f, -1.2f)), "Collect CLOCK items to get bonus time \n before its counter reaches ZERO",
               P(0.f, -1.8f)),
          Drag(P(0.5f, -4.49f), P(0.5f, -0.21f)),
      }};
      return Row(rows, Data::countHelpTime);
    }
    case TypeOfGame::GAME_BOMB: {
      const std::array<GuideStep, 2> rows = {{
          Said(Tap(P(-0.09f, -0.59f)), "Destroy the BOMB before \n its counter reaches ZERO", P(0.f, -1.6f)),
          Drag(P(0.35f, -4.47f), P(0.78f, 0.61f)),
      }};
      return Row(rows, Data::countHelpBomb);
    }
    case TypeOfGame::GAME_ROTATE: {
      const std::array<GuideStep, 6> rows = {{
          Said(Tap(P(-0.87f, 0.2f)), "Collect ROTATE items to \n fill ROTATE button", P(0.f, -0.97f)),
          Drag(P(0.88f, -4.47f), P(0.39f, 0.58f)),
          Tap(P(-2.48f, -4.39f)),
          Tap(P(-2.48f, -4.39f)),
          Tap(P(0.85f, -4.43f)),
          Drag(P(0.87f, -4.45f), P(0.75f, 0.59f)),
      }};
      return Row(rows, Data::countHelpRotate);
    }
    case TypeOfGame::GAME_SUDOKU: {
      // The hand makes the same drag at every step here; only the text changes, and the last step
      // has none.
      const GuideStep drag = Drag(P(0.37f, -4.49f), P(0.37f, 0.56f));
      const std::array<GuideStep, 4> rows = {{
          Said(drag, "Make row to clear line", P(0.f, 2.34f)),
          Said(drag, "Make column \n to clear line", P(-1.73f, 2.f)),
          Said(drag, "Make square to clear area", P(0.f, 3.f)),
          drag,
      }};
      return Row(rows, Data::countHelpSudoku);
    }
    default:
      return Tap(P(0.f, 0.f));
  }
}

}  // namespace tutorial

namespace {

// The played mode's tutorial shows its text at the current step.
bool TextShown() {
  // These conditions must agree with the rows that carry text in GuideFor: a new text row stays
  // hidden until its step is admitted here.
  switch (Data::PlayedMode()) {
    case TypeOfGame::GAME_TIME: return Data::countHelpTime <= 1;
    case TypeOfGame::GAME_BOMB: return Data::countHelpBomb == 0;
    case TypeOfGame::GAME_ROTATE: return Data::countHelpRotate == 0;
    case TypeOfGame::GAME_SUDOKU: return Data::countHelpSudoku < 3;
    default: return false;
  }
}

}  // namespace

// Text and overlay follow the current step whatever isActive says; the flag decides only about the
// hand and its loop. Call it after changing a step counter, since everything shown is worked out
// from the counters.
void TutorialGuide::SetGuilHand(bool isActive) {
  Manager* m = Manager::instance.get();
  if (!m) return;
  const float menuY = port::GamePlayUI::Any().PosYMenuButton(-0.6f);
  const tutorial::GuideStep step = tutorial::GuideFor(menuY, pauseButtonX, menuButtonX);

  // The text and, in the first tutorial, the overlay.
  if (eng::TextLabel* label = m->textGuild.get()) {
    const bool shown = TextShown() && step.text.has_value();
    if (shown) {
      label->text = *step.text;
      label->gameObject->SetPosition({step.textAt.x, step.textAt.y, tutorial::kGuideZ});
      // A plate behind the text (scene content) grows with its lines.
      if (auto* plate = label->gameObject->GetComponentInChildren<eng::Sprite>()) {
        const float lines = 1.f + static_cast<float>(std::count(label->text.begin(), label->text.end(), '\n'));
        plate->size.y = label->fontSize * (1.2f * lines + 0.5f);
      }
    }
    label->gameObject->SetActive(shown);
  }
  if (eng::Object* overlay = m->blackGuild.get()) {
    // Only the two pause-panel steps of the first tutorial darken the screen; every other step or
    // mode hides the overlay.
    if (Data::Is88() && Data::countHelp == 4) {
      overlay->SetActive(true);
      const eng::Vec3 at = overlay->Position();
      const float top = eng::E().camera.ScreenToWorldPoint({0.f, 0.f}).y;
      overlay->SetPosition({at.x, top, at.z});
    } else if (Data::Is88() && Data::countHelp == 5) {
      overlay->SetActive(true);
      // The negative x scale mirrors the overlay left to right; its position is not touched at
      // this step.
      overlay->localScale = {-7.01f, 9.f, 1.f};
    } else {
      overlay->SetActive(false);
    }
  }

  eng::Object* hand = m->guid_hand.get();
  // The previous loop must end before a new one starts, or two sequences would move and scale the
  // same hand. It also stops the loop when the hand is being hidden.
  m->mySequence.Kill();
  if (!hand) return;
  if (isActive) {
    started_ = true;
    hand->SetPosition({step.start.x, step.start.y, tutorial::kGuideZ});
    eng::Sequence loop(hand);
    // One tap cycle lasts 1.3 s: 0.2 wait, 0.3 to rest scale, 0.5 wait, 0.3 to pressed scale.
    if (step.IsTap()) {
      loop.AppendInterval(0.2f)
          .Append(eng::tween::Scale(hand, tutorial::kHandRest, 0.3f).SetEase(eng::Ease::Linear))
          .AppendInterval(0.5f)
          .Append(eng::tween::Scale(hand, tutorial::kHandPressed, 0.3f).SetEase(eng::Ease::Linear));
    } else {
      // One drag cycle lasts 4 s: the hand presses, travels for 1 s while pressed, releases at the
      // end point and waits 1.4 s before starting over.
      loop.AppendInterval(0.2f)
          .Append(eng::tween::Scale(hand, tutorial::kHandPressed, 0.3f).SetEase(eng::Ease::Linear))
          .AppendInterval(0.3f)
          .Append(eng::tween::Move(hand, {step.end.x, step.end.y, tutorial::kGuideZ}, 1.f).SetEase(eng::Ease::Linear))
          .AppendInterval(0.5f)
          .Append(eng::tween::Scale(hand, tutorial::kHandRest, 0.3f).SetEase(eng::Ease::Linear))
          .AppendInterval(1.4f);
    }
    // The loop has no end of its own, so its handle is kept in the controller for the next call to
    // kill.
    loop.SetLoops(-1, eng::Loop::Restart);
    m->mySequence = loop.Ref();
  }
  hand->SetActive(isActive);
}

void TutorialGuide::NextBoardLater() {
  After(1.f, [] {
    // The controller is looked up again when the timer fires, as it may have gone during that
    // second.
    if (Manager* m = Manager::instance.get()) m->CheckAndCreateBlocks(nullptr, 3);
  });
}

// Shared by the four modes that end on a drop; counter points at the mode's own step counter in
// Data. Progress is stored and flushed before the controller is needed, so it is kept even when
// there is none.
void TutorialGuide::Finish(int* counter, int done, const std::string& key, Block* block) {
  *counter = done;
  SettingsStore::SetInt(key, done);
  SettingsStore::Flush();
  Data::isTutorial = false;
  Manager* m = Manager::instance.get();
  if (!m) return;
  m->RemoveBlock(block);
  m->LoadScene(1.f);
}

void TutorialGuide::AfterDrop(Block* block) {
  Manager* m = Manager::instance.get();
  if (!m) return;
  // The dropped piece leaves the tray now; the next board (or the game) follows a second later.
  switch (Data::PlayedMode()) {
    case TypeOfGame::GAME_88:
      m->RemoveBlock(block);
      // A drop at step 3 makes this 4, which ends the prepared boards and begins the pause-panel
      // steps.
      Data::countHelp += 1;
      NextBoardLater();
      break;
    case TypeOfGame::GAME_TIME:
      Finish(&Data::countHelpTime, Data::COUNT_HELP_TIME_DONE, Data::KEY_HELP_TIME, block);
      break;
    case TypeOfGame::GAME_BOMB:
      Finish(&Data::countHelpBomb, Data::COUNT_HELP_BOMB_DONE, Data::KEY_HELP_BOMB, block);
      break;
    case TypeOfGame::GAME_ROTATE:
      // The first drop only leads on to step 2; a drop at any other step ends this tutorial.
      if (Data::countHelpRotate == tutorial::kRotateDrop) {
        m->RemoveBlock(block);
        Data::countHelpRotate = tutorial::kRotateDrop + 1;
        NextBoardLater();
      } else {
        Finish(&Data::countHelpRotate, Data::COUNT_HELP_ROTATE_DONE, Data::KEY_HELP_ROTATE, block);
      }
      break;
    case TypeOfGame::GAME_SUDOKU:
      if (eng::TextLabel* label = m->textGuild.get()) label->gameObject->SetActive(false);
      // Only the drop at the last step before the done value finishes; earlier ones advance by
      // one.
      if (Data::countHelpSudoku < Data::COUNT_HELP_SUDOKU_DONE - 1) {
        m->RemoveBlock(block);
        Data::countHelpSudoku += 1;
        NextBoardLater();
      } else {
        Finish(&Data::countHelpSudoku, Data::COUNT_HELP_SUDOKU_DONE, Data::KEY_HELP_SUDOKU, block);
      }
      break;
    default:
      break;
  }
}

// Moves on the steps that merely explain something. The counter changes before SetGuilHand so that
// the guide shows the new step; Classic and sudoku steps advance on no such tap.
void TutorialGuide::TapEmpty() {
  Manager* m = Manager::instance.get();
  if (!m || !started_) return;
  switch (Data::PlayedMode()) {
    case TypeOfGame::GAME_TIME:
      if (Data::countHelpTime == 0) {
        Data::countHelpTime = 1;
        m->ReadFile();
        SetGuilHand(true);
      } else if (Data::countHelpTime == 1) {
        Data::countHelpTime = 2;
        m->BlocksIn();
        // The clock starts ticking again only now, when the drag step begins, so reading the two
        // texts costs no time.
        port::TimeCount::Any().PauseTime(false);
        SetGuilHand(true);
        // Called in each branch that leads to a drag step; the first Game Time tap leads to
        // another text and skips it.
        m->CheckAbilitiContinue();
      }
      break;
    case TypeOfGame::GAME_BOMB:
      if (Data::countHelpBomb == 0) {
        Data::countHelpBomb = 1;
        SetGuilHand(true);
        m->CheckAbilitiContinue();
      }
      break;
    case TypeOfGame::GAME_ROTATE:
      if (Data::countHelpRotate == 0) {
        Data::countHelpRotate = tutorial::kRotateDrop;
        SetGuilHand(true);
        m->CheckAbilitiContinue();
      }
      break;
    default:
      break;
  }
}
