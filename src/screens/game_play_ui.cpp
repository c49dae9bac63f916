// Score and best labels.
#include "screens/game_play_ui.h"

#include <string>

#include "board/data.h"
#include "services/settings_store.h"

void GamePlayUI::Score(int value) {
  score = value;
  if (txtScore) txtScore->text = std::to_string(value);
}

void GamePlayUI::Best(int value) {
  bestScore = value;
  if (txtBest) txtBest->text = std::to_string(value);
}

void GamePlayUI::SetScore(int target) {
  scoreRoll.Kill();
  scoreRoll = eng::tween::ToInt(gameObject, [this] { return score; }, [this](int v) { Score(v); }, target, 2.0f);
}

void GamePlayUI::SetBest(int target) {
  bestRoll.Kill();
  bestRoll = eng::tween::ToInt(gameObject, [this] { return bestScore; }, [this](int v) { Best(v); }, target, 2.0f);
}

void GamePlayUI::ResetScore() {
  const int best = SettingsStore::GetInt(Data::KEY_BEST_SCORE, 0);
  bestScore = best;
  SetScore(0);
  SetBest(best);
}
