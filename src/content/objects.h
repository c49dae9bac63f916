// Small builders of world objects that every scene builder uses.
#pragma once

#include <string>

#include "engine/object.h"
#include "engine/render.h"
#include "engine/sprite.h"

namespace content {

// An object with a sprite of the given picture and drawn size (world units) at a local position.
eng::Object* SpriteObject(const std::string& name, eng::Object* parent, const eng::TexturePtr& pic, eng::Vec2 size,
                          eng::Vec3 pos);
// An object with a world text label (size: line height in world units) at a local position.
eng::TextLabel* WorldText(const std::string& name, eng::Object* parent, const std::string& text, float size,
                          eng::Vec3 pos, eng::Color color);

}  // namespace content
