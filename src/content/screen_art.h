// Pictures and canvas helpers shared by the loading screen, the menu and the play scene's
// pop-ups: wooden planks, honey and teal buttons, bar tracks, glows.
#pragma once

#include <functional>
#include <string>

#include "engine/object.h"
#include "engine/render.h"
#include "engine/ui.h"

namespace content::screen_art {

// A wooden plank like the board (grain, dark rim lit along the top), w x h pixels.
eng::TexturePtr WoodPlank(int w, int h);
// WoodPlank made a band of rows a call (start-up work; a few milliseconds at most): the share of
// it done, 0 to 1. Once it is 1, WoodPlank hands the plank out; a WoodPlank asked for before then
// finishes the rows left. The bytes are those of a plank drawn in one pass.
float WoodPlankStep(int w, int h);
// The same plank drawn anew in one pass (not kept).
eng::TexturePtr DrawWoodPlank(int w, int h);
// A bevelled honey button face, w x h pixels.
eng::TexturePtr HoneyPill(int w, int h);
// A dark-teal button face with a light rim, w x h pixels.
eng::TexturePtr TealPill(int w, int h);
// A dark recessed track for bars, w x h pixels.
eng::TexturePtr Track(int w, int h);
// A soft warm glow, n x n pixels.
eng::TexturePtr Glow(int n);

// Warm cream for text on wood and teal.
eng::Color Cream();
// Honey gold for captions.
eng::Color Gold();
// Dark brown for text on honey.
eng::Color Ink();

// A root object with a 720 x 1280 reference canvas drawn at sortOrder.
eng::Object* MakeCanvas(const std::string& name, int sortOrder);
// A canvas element centred on anchor (0..1 of the parent) at pos, size in canvas units.
eng::RectTransform* Node(const std::string& name, eng::Object* parent, eng::Vec2 anchor, eng::Vec2 pos,
                         eng::Vec2 size);
// An image element (a plain tinted quad when pic is null).
eng::Image* Picture(const std::string& name, eng::Object* parent, const eng::TexturePtr& pic, eng::Vec2 anchor,
                    eng::Vec2 pos, eng::Vec2 size, eng::Color color, bool raycast);
// A text element; font size is the line height in canvas units.
eng::UIText* Text(const std::string& name, eng::Object* parent, const std::string& text, float fontSize,
                  eng::Color color, eng::Vec2 pos, eng::Vec2 size, eng::Align align = eng::Align::Center);
// A full-screen image of colour over its canvas.
eng::Image* FullScreen(const std::string& name, eng::Object* canvas, eng::Color color, bool raycast);
// A button with a face picture and a centred label.
eng::Button* LabelButton(const std::string& name, eng::Object* parent, const eng::TexturePtr& face, eng::Vec2 pos,
                         eng::Vec2 size, const std::string& label, float fontSize, eng::Color labelColor,
                         std::function<void()> onClick);

// Shows an element's turn about x and y (which a canvas image does not draw) as a squash of
// its height and width, as world sprites show it.
class SquashByTurn : public eng::Component {
 public:
  void Update() override;
};

}  // namespace content::screen_art
