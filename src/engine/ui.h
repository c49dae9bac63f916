// The screen-space canvas: rect transforms with anchors, images with fill, texts, buttons
// and an input field. Canvas units are reference pixels with y growing upwards.
#pragma once

#include <functional>
#include <string>

#include "engine/object.h"
#include "engine/render.h"
#include "engine/sprite.h"

namespace eng {

// The root of a UI tree. The scale from canvas units to screen pixels blends the width and
// height ratios to the reference size (logarithmically, by matchWidthOrHeight: 0 width, 1 height).
class Canvas : public Copyable<Canvas> {
  ENG_KIND(Canvas);
 public:
  Vec2 referenceResolution{720, 1280};
  float matchWidthOrHeight = 0.5f;
  int sortOrder = 0;  // canvases draw after the world, lower first
  float ScaleFactor(int screenW, int screenH) const;
};

// Position and size of a UI element relative to its parent's rectangle.
class RectTransform : public Copyable<RectTransform> {
  ENG_KIND(RectTransform);
 public:
  Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 sizeDelta{100, 100};
  // Offsets of the lower-left and upper-right corners from their anchors.
  Vec2 OffsetMin() const;
  Vec2 OffsetMax() const;
  void SetOffsetMin(Vec2 v);
  void SetOffsetMax(Vec2 v);
  // The rectangle in canvas units (lower-left origin), before scale and rotation.
  Rect CanvasRect() const;
  // Stretches the element to fill its parent.
  void Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
  }
};

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

class Image : public Copyable<Image> {
  ENG_KIND(Image);
 public:
  TexturePtr picture;
  Color color;
  FillMethod fillMethod = FillMethod::None;
  int fillOrigin = 0;      // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 top, clockwise.
  float fillAmount = 1;    // 0..1
  bool raycastTarget = true;
};

class UIText : public Copyable<UIText> {
  ENG_KIND(UIText);
 public:
  std::string text;
  float fontSize = 40;  // line height in canvas units
  Color color;
  Align align = Align::Center;
};

// Calls onClick when a touch begins and ends inside the element.
class Button : public Copyable<Button> {
  ENG_KIND(Button);
 public:
  std::function<void()> onClick;
  bool interactable = true;
};

// A one-line text entry; focused by a tap, fed by the input's typed text.
class InputField : public Copyable<InputField> {
  ENG_KIND(InputField);
 public:
  std::string text;
  int characterLimit = 0;  // 0: no limit (counted in code points)
  bool focused = false;
  std::function<void(const std::string&)> onEndEdit;
};

namespace ui {
// The element's rectangle in screen pixels (top-left origin), after scales of the chain.
Rect ScreenRect(const Object* element);
// Whether a screen point lies over an interactable element (image with raycastTarget, button).
bool PointerOverUI(Vec2 screen);
// The canvas that an element belongs to, or null.
Canvas* CanvasOf(const Object* element);
// Routes this frame's first touch to buttons and input fields, and typed text to the
// focused field. Called by the engine after input, before behaviours.
void ProcessInput();
// Whether the current touch began over a UI element (the game then ignores it).
bool TouchStartedOverUI();
// Whether an input field on an active object has the focus (a phone's keyboard should show).
bool TextFieldFocused();
}  // namespace ui

}  // namespace eng
