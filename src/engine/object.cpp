// Scene object hierarchy, transforms, components, creation, copying and destruction.
#include "engine/object.h"

#include <algorithm>
#include <cmath>

#include "engine/detail/access.h"
#include "engine/engine.h"

namespace eng {

namespace {
uint64_t g_serial = 0;

// Turns x and y counter-clockwise and keeps z: (1, 0) at 90 degrees becomes (0, 1). Zero degrees
// returns the input untouched, with no rounding from the trigonometry.
Vec3 RotZ(Vec3 v, float deg) {
  if (deg == 0) return v;
  const float r = deg * kDegToRad, c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
}  // namespace

ObjRef::ObjRef(Object* o) {
  if (o && !o->Destroyed()) ref_ = o->weak_from_this();
}

// Holding the weak reference is not enough: a destroyed object stays in memory until the queue is
// handled, so the flag is checked as well.
Object* ObjRef::get() const {
  auto sp = ref_.lock();
  if (!sp || sp->Destroyed()) return nullptr;
  return sp.get();
}

Object::Object(std::string n) : name(std::move(n)), serial_(++g_serial) {}
Object::~Object() = default;

// Passing the current parent, the object itself or one of its descendants changes nothing. Without
// the cycle check, walks up the parent chain such as ActiveInHierarchy would never end.
void Object::SetParent(Object* parent, bool worldPositionStays) {
  if (parent == parent_ || parent == this) return;
  for (Object* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  Vec3 wp, we, ws;
  // World values depend on the old chain, so they are read before the object is detached.
  if (worldPositionStays) {
    wp = Position();
    we = Euler();
    ws = LossyScale();
  }
  DetachFromParent();
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    SetEuler(we);
    Vec3 ps = parent_ ? parent_->LossyScale() : Vec3::One();
    // World scale 6 under a parent scaled 2 gives local 3. A parent scaled 0 cannot be divided
    // out, so the world value is kept as the local one.
    auto div = [](float a, float b) { return b == 0 ? a : a / b; };
    localScale = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    SetPosition(wp);
  }
  // The move may have brought a sleeping subtree under an active parent; components already awake
  // are passed over.
  if (ActiveInHierarchy()) AwakePending();
}

void Object::DetachFromParent() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  // Erasing keeps the order of the remaining siblings, which is also the order DrawUITree draws
  // them in.
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  parent_ = nullptr;
}

Object* Object::Find(const std::string& childName) const {
  for (Object* c : children_)
    if (c->name == childName && !c->destroyed_) return c;
  return nullptr;
}

// A child's whole subtree is searched before its next sibling, so a deep match under the first
// child wins over a direct child further on.
Object* Object::FindDeep(const std::string& childName) const {
  for (Object* c : children_) {
    if (c->destroyed_) continue;
    if (c->name == childName) return c;
    if (Object* f = c->FindDeep(childName)) return f;
  }
  return nullptr;
}

bool Object::ActiveInHierarchy() const {
  for (const Object* o = this; o; o = o->parent_)
    if (!o->active_ || o->destroyed_) return false;
  return true;
}

void Object::SetActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  // Under an inactive ancestor nothing wakes yet; activating that ancestor reaches this subtree
  // through AwakePending.
  if (active && ActiveInHierarchy()) AwakePending();
}

Vec3 Object::Position() const {
  if (!parent_) return localPosition;
  return parent_->TransformPoint(localPosition);
}

void Object::SetPosition(Vec3 world) { localPosition = parent_ ? parent_->InverseTransformPoint(world) : world; }

Vec3 Object::Euler() const {
  Vec3 e = localEuler;
  for (const Object* p = parent_; p; p = p->parent_) e = e + p->localEuler;
  return e;
}

void Object::SetEuler(Vec3 world) { localEuler = parent_ ? world - parent_->Euler() : world; }

Vec3 Object::LossyScale() const {
  Vec3 s = localScale;
  for (const Object* p = parent_; p; p = p->parent_) s = {s.x * p->localScale.x, s.y * p->localScale.y, s.z * p->localScale.z};
  return s;
}

// Scales, turns, then shifts, and repeats this up the chain. With scale 2, 90 degrees and position
// (5, 0), local (1, 0) becomes (2, 0), (0, 2), then (5, 2).
Vec3 Object::TransformPoint(Vec3 local) const {
  Vec3 v{local.x * localScale.x, local.y * localScale.y, local.z * localScale.z};
  v = RotZ(v, localEuler.z) + localPosition;
  return parent_ ? parent_->TransformPoint(v) : v;
}

// Undoes TransformPoint in reverse, outermost ancestor first: (5, 2) goes back through (0, 2) and
// (2, 0) to (1, 0). An axis scaled to 0 has no inverse and yields 0.
Vec3 Object::InverseTransformPoint(Vec3 world) const {
  Vec3 v = parent_ ? parent_->InverseTransformPoint(world) : world;
  v = RotZ(v - localPosition, -localEuler.z);
  auto div = [](float a, float b) { return b == 0 ? 0.f : a / b; };
  return {div(v.x, localScale.x), div(v.y, localScale.y), div(v.z, localScale.z)};
}

void Object::Attach(std::unique_ptr<Component> c) {
  // The owner is set before Wake, so Awake can already use gameObject.
  c->gameObject = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  if (ActiveInHierarchy() && !raw->awoken) Wake(raw);
}

void Object::Wake(Component* c) {
  // Marked before TryClaim and Awake run: if Awake triggers another AwakePending on this object,
  // the component is not woken twice.
  c->awoken = true;
  if (!c->TryClaim()) {
    Destroy(this);
    return;
  }
  c->Awake();
}

void Object::AwakePending() {
  if (destroyed_ || !active_) return;
  // Index loops: Awake may add components or children.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (!c->awoken) Wake(c);
  }
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->AwakePending();
}

// Flags the whole subtree at once, so handles to descendants also read null before removal.
void Object::MarkDestroyed() {
  if (destroyed_) return;
  destroyed_ = true;
  for (Object* c : children_) c->MarkDestroyed();
}

Object* CreateObject(const std::string& name, Object* parent) {
  auto o = std::make_shared<Object>(name);
  Object* raw = o.get();
  detail::Access::Register(std::move(o));
  if (parent) raw->SetParent(parent, false);
  return raw;
}

namespace {
Object* CopyTree(const Object* src, Object* parent) {
  auto o = std::make_shared<Object>(src->name);
  Object* raw = o.get();
  detail::Access::Register(std::move(o));
  raw->tag = src->tag;
  raw->localPosition = src->localPosition;
  raw->localEuler = src->localEuler;
  raw->localScale = src->localScale;
  // Build inactive so Awake runs once the whole copy exists.
  raw->SetActive(false);
  if (parent) raw->SetParent(parent, false);
  for (auto& c : src->Components())
    if (auto copy = c->Clone()) detail::Access::Attach(*raw, std::move(copy));
  for (Object* ch : src->Children())
    if (!ch->Destroyed()) CopyTree(ch, raw);
  return raw;
}

}  // namespace

Object* Instantiate(const Object* original, Object* parent) {
  if (!original || original->Destroyed()) return nullptr;
  Object* copy = CopyTree(original, parent);
  // Children were created with the active state turned off; give every node its own back.
  std::vector<std::pair<const Object*, Object*>> stack{{original, copy}};
  // A parent is recorded before its children, so walking this list backwards ends at the root.
  std::vector<std::pair<Object*, bool>> states;
  RefMap map;
  while (!stack.empty()) {
    auto [s, d] = stack.back();
    stack.pop_back();
    states.emplace_back(d, s->ActiveSelf());
    map.Add(s, d);
    // Counts live children only, matching CopyTree, which skips destroyed ones. With children A,
    // destroyed B and C, C is third in the original but pairs with index 1 of the copy.
    size_t k = 0;
    for (Object* ch : s->Children()) {
      if (ch->Destroyed()) continue;
      if (k < d->Children().size()) stack.emplace_back(ch, d->Children()[k]);
      ++k;
    }
  }
  // Still asleep: references are fixed before any Awake can read them.
  for (auto& [node, active] : states)
    for (size_t i = 0; i < node->Components().size(); ++i) node->Components()[i]->RemapReferences(map);
  // Children first, the root last, so the root's activation wakes the whole tree once.
  for (auto it = states.rbegin(); it != states.rend(); ++it) it->first->SetActive(it->second);
  return copy;
}

// The early return keeps an object from being queued twice. Descendants are flagged here, but only
// obj itself is queued.
void Destroy(Object* obj) {
  if (!obj || obj->Destroyed()) return;
  detail::Access::MarkDestroyed(*obj);
  detail::Access::QueueDestroy(obj);
}

void DontDestroyOnLoad(Object* obj) {
  if (!obj) return;
  obj->SetParent(nullptr);
  detail::Access::SetKeepOnLoad(*obj);
}

}  // namespace eng
