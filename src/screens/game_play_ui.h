// The heads-up display of the play scene: the score and best-score labels and their rolls.
#pragma once

#include "engine/sprite.h"
#include "engine/timer.h"
#include "engine/tween.h"

class GamePlayUI : public eng::Behaviour, public eng::SingleInstance<GamePlayUI> {
 public:
  eng::TextLabel* txtScore = nullptr;
  eng::TextLabel* txtBest = nullptr;

  void Awake() override { ClaimInstance(this); }
  // The value shown by txtScore; setting it writes its digits.
  int Score() const { return score; }
  void Score(int value);
  int Best() const { return bestScore; }
  void Best(int value);
  // Rolls Score from the value shown to score over 2.0 s in integer steps.
  void SetScore(int score);
  // Rolls Best to bestScore over 2.0 s.
  void SetBest(int bestScore);
  // Reads the mode's best from the settings store, rolls Score to 0 and Best to it.
  void ResetScore();

 private:
  int score = 0;
  int bestScore = 0;
  eng::TweenRef scoreRoll, bestRoll;
};
