// Named effects, hint shadows and game-over underlays.
#include "board/pools.h"

#include "board/data.h"
#include "engine/engine.h"

eng::Object* Pools::GetObjectForType(const std::string& objectType) {
  for (const eng::ObjRef& t : templates) {
    if (!t || t->name != objectType) continue;
    eng::Object* copy = eng::Instantiate(t.get(), gameObject);
    copy->SetActive(true);
    return copy;
  }
  return nullptr;
}

void Pools::PoolObject(eng::Object* obj, float time) {
  if (!obj) return;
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
  self->localScale = {s, s, s};
  self->SetParent(cell, true);
}

BlockEndGame* PoolsBlockEnd::GetObjectForType() {
  if (!blockTemplate) return nullptr;
  eng::Object* copy = eng::Instantiate(blockTemplate.get(), gameObject);
  copy->SetActive(true);
  pooledObjects.emplace_back(copy);
  return copy->GetComponent<BlockEndGame>();
}

void PoolsBlockEnd::PoolObject() {
  for (eng::ObjRef& o : pooledObjects)
    if (o) eng::Destroy(o.get());
  pooledObjects.clear();
}

void CellShadown::SetSprite(int /*idSprite*/, eng::Color color) {
  if (spr) spr->color = color;
}

void CellShadown::SetTranform(float scale, eng::Vec3 position) {
  const float s = scale * Data::scaleBlockTypeGame;
  gameObject->localScale = {s, s, s};
  gameObject->SetPosition({position.x, position.y, position.z - 0.1f});
}

CellShadown* PoolsCellShadown::GetObjectForType(const std::string& objectType, bool onlyPooled, bool isParent,
                                                bool isSuggest) {
  if (!shadowTemplate || objectType != shadowTemplate->name) return nullptr;
  eng::Object* shadow = nullptr;
  // Shadows destroyed behind the pool's back read null and are dropped on the way.
  while (!shadow && !pooledObjects.empty()) {
    shadow = pooledObjects.front().get();
    pooledObjects.erase(pooledObjects.begin());
  }
  if (shadow) {
    shadow->SetParent(nullptr, true);
    shadow->SetActive(true);
  } else {
    if (onlyPooled) return nullptr;
    shadow = eng::Instantiate(shadowTemplate.get());
    shadow->name = shadowTemplate->name;
    shadow->SetActive(true);
  }
  if (isParent) shadow->SetParent(gameObject, true);
  if (isSuggest) pooledObjectsSuggest.emplace_back(shadow);
  return shadow->GetComponent<CellShadown>();
}

void PoolsCellShadown::PoolObject(eng::Object* obj, bool isDestroy) {
  if (!IsShadow(obj)) return;
  if (isDestroy) {
    eng::Destroy(obj);
    return;
  }
  obj->SetActive(false);
  obj->SetParent(gameObject, true);
  pooledObjects.emplace_back(obj);
}

void PoolsCellShadown::ResetSuggest() {
  // Swapped out first: a shadow returned here must not be walked again.
  std::vector<eng::ObjRef> shown;
  shown.swap(pooledObjectsSuggest);
  for (eng::ObjRef& s : shown)
    if (s) PoolObject(s.get(), false);
}

void PoolsCellShadown::PoolObjectChild() {
  // The template may be kept under the pool; it is not a shadow, and without it no hint
  // could ever be shown again.
  for (eng::Object* child : std::vector<eng::Object*>(gameObject->Children()))
    if (child != shadowTemplate.get()) eng::Destroy(child);
  pooledObjects.clear();
  pooledObjectsSuggest.clear();
}

void PoolsCellShadown::PoolObject() {
  for (eng::ObjRef& s : pooledObjects)
    if (s) eng::Destroy(s.get());
  pooledObjects.clear();
  pooledObjectsSuggest.clear();
}
