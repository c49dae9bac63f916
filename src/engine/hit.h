// 2-D colliders and the point query that finds the nearest object under a point.
#pragma once

#include "engine/object.h"

namespace eng {

// A box (size, in local units, centred at offset) or, when radius > 0, a circle.
class Collider2D : public Copyable<Collider2D> {
  ENG_KIND(Collider2D);
 public:
  Vec2 size{1, 1};
  Vec2 offset;
  float radius = 0;
  bool OverlapPoint(Vec2 world) const;
};

// The object whose active collider holds the world point and that is nearest the viewer
// (smallest world z; the later-created wins a tie), or null.
Object* OverlapPoint(Vec2 world);

}  // namespace eng
