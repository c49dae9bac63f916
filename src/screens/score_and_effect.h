// The score pop-ups: a score picture and, for two or more lines, a praise picture thrown up
// from the cleared lines, falling off the screen.
#pragma once

#include <array>

#include "board/board_items.h"
#include "engine/object.h"
#include "engine/render.h"
#include "engine/sprite.h"
#include "engine/timer.h"
#include "engine/tween.h"

class ScoreAndEffect : public eng::SingleInstance<ScoreAndEffect, port::ScoreAndEffect> {
 public:
  // Praise pictures for 2, 3, 4, and 5 or more lines.
  std::array<eng::TexturePtr, 4> effects;
  // Score pictures for 1, 2, 3, 4, and 5 or more lines.
  std::array<eng::TexturePtr, 5> scores;
  // Height of the drawn pictures in world units (their width follows each picture's shape).
  float scoreHeight = 0.9f, effectHeight = 1.2f;
  // Draws the praise picture.
  eng::CompRef<eng::Sprite> sprEffect;
  // Draws the score picture.
  eng::CompRef<eng::Sprite> sprScore;
  // The praise pop-up.
  eng::ObjRef effect;
  // The score pop-up.
  eng::ObjRef score;

  // Shows the pop-ups for row lines cleared at the world point po (x and y used).
  void SetActive(int row, int typeBlockID, eng::Vec3 po, int score) override;
  // Throws one pop-up up (with isScale it also grows to 1.2) and lets it fall 7 units, never
  // beyond world x of plus or minus limitX.
  void FallObject(eng::Object* transform, bool isScale, float limitX);

 private:
  static void Show(eng::Sprite* sprite, const eng::TexturePtr& picture, float height);
};
