// Menu texts from the stored scores, the entrance and exit slides, and starting a mode.
#include "screens/menu.h"

#include <algorithm>

#include "engine/engine.h"
#include "play/game_data.h"
#include "play/ports.h"
#include "platform/platform.h"
#include "services/settings_store.h"
#include "services/sound_manager.h"

// Builds the menu from the settings store and leaves it for the play scene. Awake passes the five
// table entries and then the separate Time entry through FillEntry, which takes scores from
// ReadScore and compares modes with Data::idTypeGame to place the mark. Start fades the black
// image out and then lets SlideIn bring the entries on. GotoGame stores the chosen mode, slides
// the entries off and loads the play scene once the screen is black.
void Menu::FillEntry(eng::UIText* bestText, eng::UIText* scoreText, eng::RectTransform* mark,
                     const std::string& bestKey, const std::string& scoreKey, TypeOfGame mode, bool& marked) {
  const int best = SettingsStore::GetInt(bestKey, 0);
  const int saved = ReadScore(scoreKey);
  // A game still in progress may have passed the stored best: with best 500 and saved 620 the
  // entry shows 620.
  if (bestText) bestText->text = std::to_string(std::max(best, saved));
  if (scoreText) scoreText->text = "Score: " + std::to_string(saved);
  // The flag is shared by the calls in Awake, so once an entry is marked the later ones return
  // here.
  if (marked || mode != Data::idTypeGame || !mark) return;
  marked = true;
  mark->gameObject->SetActive(true);
  eng::tween::AnchorPosY(mark, mark->anchoredPosition.y + 5.f, 1.0f)
      .SetEase(eng::Ease::InOutBack)
      .SetLoops(-1, eng::Loop::Yoyo);
}

void Menu::Awake() {
  bool marked = false;
  for (size_t i = 0; i < typeOfGames.size(); ++i)
    FillEntry(textsBest[i].get(), textsScore[i].get(), recentlyPlayeds[i].get(), keyBest[i], keyScore[i],
              typeOfGames[i], marked);
  FillEntry(textBestTime.get(), textScoreTime.get(), recentlyPlayedTime.get(), keyBestTime, keyScoreTime,
            TypeOfGame::GAME_TIME, marked);
}

void Menu::Start() {
  port::AdsController::Any().HideBanner();
  Data::ResetStatic();
  if (blackIn) {
    blackIn->gameObject->SetActive(true);
    eng::tween::Fade(blackIn.get(), 0.f, 0.5f).OnComplete([this] {
      blackIn->gameObject->SetActive(false);
      SlideIn();
    });
  } else {
    SlideIn();
  }
  Data::IS_CLICKED = false;
  port::DataServer::Any().Request(4, false);
}

void Menu::SlideIn() {
  // Entries start 0.1 s apart, at 0 to 0.4 s; the Time entry follows at 0.5 s and arrives at 0.8
  // s.
  for (size_t i = 0; i < button.size(); ++i)
    if (button[i])
      eng::tween::AnchorPosX(button[i].get(), 0.f, 0.3f).SetEase(eng::Ease::OutBack).SetDelay(0.1f * static_cast<float>(i));
  if (buttonTime)
    eng::tween::AnchorPosX(buttonTime.get(), 0.f, 0.3f).SetEase(eng::Ease::OutBack).SetDelay(0.1f * button.size());
}

void Menu::Update() {
  if (!eng::E().input.BackPressed()) return;
  if (auto& quit = plat::Current().quit) quit();
}

void Menu::OnApplicationPause(bool paused) {
  port::AdsController::Any().OnApplicationPause(paused);
}

// An absent save gives 0 silently and an unreadable one gives 0 with a log line, so a damaged save
// does not keep the menu from opening.
int Menu::ReadScore(const std::string& keyData) {
  const std::string text = SettingsStore::GetString(keyData, "");
  if (text.empty()) return 0;
  std::string why;
  const auto data = FromJson(text, &why);
  if (!data) {
    plat::Log("Menu: the saved game under " + keyData + " does not read (" + why + "); its score shows as 0");
    return 0;
  }
  return data->score;
}

// The results are positions in typeOfGames, so reordering that table means changing these numbers
// too.
int Menu::ButtonIndexOf(TypeOfGame mode) {
  switch (mode) {
    case TypeOfGame::GAME_1010: return 1;
    case TypeOfGame::GAME_BOMB: return 3;
    case TypeOfGame::GAME_ROTATE: return 4;
    case TypeOfGame::GAME_SUDOKU: return 2;
    default: return 0;
  }
}

void Menu::GotoGame(int typeBlock) {
  SoundManager::PlaySound("btn", 0.6f);
  Data::idTypeGame = static_cast<TypeOfGame>(typeBlock);
  // The mode is set before Data::Init runs, the same order that LoadingController::NextScene
  // keeps.
  Data::Init();
  SettingsStore::SetInt(Data::KEY_ID_TYPE_GAME, typeBlock);
  SettingsStore::Flush();

  const int chosen = ButtonIndexOf(Data::idTypeGame);
  for (int i = 0; i < static_cast<int>(button.size()); ++i)
    if (button[i])
      eng::tween::AnchorPosX(button[i].get(), i == chosen ? 800.f : -800.f, 0.7f).SetEase(eng::Ease::OutBack);
  if (buttonTime) {
    const bool timeChosen = Data::idTypeGame == TypeOfGame::GAME_TIME;
    eng::tween::AnchorPosX(buttonTime.get(), timeChosen ? 800.f : -800.f, 0.7f).SetEase(eng::Ease::OutBack);
  }

  auto load = [] {
    // The exit slides last 0.7 s and the fade 0.5 s, so slides still under way are jumped to their
    // ends before the scene changes.
    eng::tween::CompleteAll();
    eng::E().scenes.Load("GamePlay");
  };
  if (!blackIn) {
    load();
    return;
  }
  blackIn->gameObject->SetActive(true);
  eng::tween::Fade(blackIn.get(), 1.f, 0.5f).OnComplete(load);
}
