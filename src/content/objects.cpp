// World object builders.
#include "content/objects.h"

namespace content {

// Each builder creates a named object under the given parent, places it in the parent's local
// space and attaches one component. The first hands back the object and the second the label, so a
// caller can go on setting fields.
eng::Object* SpriteObject(const std::string& name, eng::Object* parent, const eng::TexturePtr& pic, eng::Vec2 size,
                          eng::Vec3 pos) {
  eng::Object* o = eng::CreateObject(name, parent);
  o->localPosition = pos;
  auto* s = o->AddComponent<eng::Sprite>();
  s->picture = pic;
  s->size = size;
  return o;
}

eng::TextLabel* WorldText(const std::string& name, eng::Object* parent, const std::string& text, float size,
                          eng::Vec3 pos, eng::Color color) {
  eng::Object* o = eng::CreateObject(name, parent);
  o->localPosition = pos;
  auto* t = o->AddComponent<eng::TextLabel>();
  t->text = text;
  t->fontSize = size;
  t->color = color;
  return t;
}

}  // namespace content
