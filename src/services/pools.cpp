// Named effects and game-over underlays.
#include "services/pools.h"

#include "board/data.h"
#include "engine/engine.h"

eng::Object* Pools::GetObjectForType(const std::string& objectType) {
  for (const eng::ObjRef& t : templates) {
    // PoolObject later recognises a copy by this same name, so renaming the copy would keep it
    // from being destroyed.
    if (!t || t->name != objectType) continue;
    eng::Object* copy = eng::Instantiate(t.get(), gameObject);
    copy->SetActive(true);
    return copy;
  }
  return nullptr;
}

void Pools::PoolObject(eng::Object* obj, float time) {
  if (!obj) return;
  // A negative time counts as zero, so -1 returns the object at once without a timer.
  if (time <= 0) {
    PoolObject(obj);
    return;
  }
  // Owned by the effect itself: if something else removes it first, nothing fires.
  eng::timer::After(obj, time, [this, ref = eng::ObjRef(obj)] {
    if (ref) PoolObject(ref.get());
  }, eng::TimeKind::Unscaled);
}

void Pools::PoolObject(eng::Object* obj) {
  if (!obj) return;
  // Stops at the first match, so two templates sharing a name never destroy obj twice.
  for (const eng::ObjRef& t : templates)
    if (t && t->name == obj->name) {
      eng::Destroy(obj);
      return;
    }
}

void BlockEndGame::SetTranform(eng::Object* cell) {
  if (!cell) return;
  eng::Object* self = gameObject;
  const eng::Vec3 p = cell->Position();
  self->SetPosition({p.x, p.y, p.z + 0.1f});
  const float s = Data::scaleBlockTypeGame;
  // Set before SetParent, so the scale is measured against the former parent, not the cell.
  self->localScale = {s, s, s};
  self->SetParent(cell, true);
}

BlockEndGame* PoolsBlockEnd::GetObjectForType() {
  if (!blockTemplate) return nullptr;
  eng::Object* copy = eng::Instantiate(blockTemplate.get(), gameObject);
  copy->SetActive(true);
  // Registered here because SetTranform moves the underlay under a cell, away from this pool's
  // object.
  pooledObjects.emplace_back(copy);
  return copy->GetComponent<BlockEndGame>();
}

void PoolsBlockEnd::PoolObject() {
  // Underlays already gone leave empty references, which are skipped.
  for (eng::ObjRef& o : pooledObjects)
    if (o) eng::Destroy(o.get());
  pooledObjects.clear();
}
