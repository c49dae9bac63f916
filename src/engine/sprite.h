// World-space drawables: sprites and text labels.
#pragma once

#include <string>

#include "engine/object.h"
#include "engine/render.h"

namespace eng {

// A picture drawn centred on its object, size in world units before the object's scale.
class Sprite : public Copyable<Sprite> {
  ENG_KIND(Sprite);
 public:
  TexturePtr picture;
  Color color;
  Vec2 size{1, 1};
  // Breaks ties between equal z (higher drawn later).
  int sortingOrder = 0;
};

enum class Align { Left, Center, Right };

// A single- or multi-line text centred vertically on its object; fontSize is the line
// height in world units.
class TextLabel : public Copyable<TextLabel> {
  ENG_KIND(TextLabel);
 public:
  std::string text;
  float fontSize = 0.5f;
  Color color;
  Align align = Align::Center;
  int sortingOrder = 0;
};

}  // namespace eng
