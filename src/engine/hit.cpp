// The 2-D point query: box and circle colliders in their objects' local space.
#include "engine/hit.h"

#include <cmath>

#include "engine/detail/access.h"
#include "engine/engine.h"

namespace eng {

bool Collider2D::OverlapPoint(Vec2 world) const {
  if (!gameObject) return false;
  // A collapsed object would map every point onto its axis; nothing can touch it.
  const Vec3 s = gameObject->LossyScale();
  if (s.x == 0 || s.y == 0) return false;
  const Vec3 local = gameObject->InverseTransformPoint({world.x, world.y, gameObject->Position().z});
  const float dx = local.x - offset.x, dy = local.y - offset.y;
  if (radius > 0) return dx * dx + dy * dy <= radius * radius;
  return std::fabs(dx) <= std::fabs(size.x) / 2 && std::fabs(dy) <= std::fabs(size.y) / 2;
}

Object* OverlapPoint(Vec2 world) {
  Object* best = nullptr;
  float bestZ = 0;
  for (auto& sp : detail::Access::Objects()) {
    Object* o = sp.get();
    if (!o->ActiveInHierarchy()) continue;
    bool hit = false;
    for (auto& c : o->Components())
      if (auto* col = As<const Collider2D>(c.get()); col && col->enabled && col->OverlapPoint(world)) {
        hit = true;
        break;
      }
    if (!hit) continue;
    const float z = o->Position().z;
    if (!best || z < bestZ || (z == bestZ && o->Serial() > best->Serial())) {
      best = o;
      bestZ = z;
    }
  }
  return best;
}

}  // namespace eng
