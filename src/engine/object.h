// Scene objects: name, tag, active state, parent and children, transform, components.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/kind.h"
#include "engine/math.h"

namespace eng {

class Object;
class RefMap;
namespace detail {
struct Access;
}

// A component attached to one scene object. Lifecycle methods are called by the engine:
// Awake when the component first exists on an active object, Start before its first
// Update, Update once a frame while enabled and active, OnApplicationPause on pause and
// resume, OnDestroy when its object is destroyed.
class Component {
 public:
  Component() = default;
  // A copy takes the settings, never the object or the lifecycle: Instantiate attaches it
  // afresh and it wakes and starts as a new component.
  Component(const Component& other) : enabled(other.enabled) {}
  Component& operator=(const Component& other) {
    enabled = other.enabled;
    return *this;
  }
  virtual ~Component() = default;
  Object* gameObject = nullptr;
  // A disabled component gets no Start or Update; drawables are not drawn.
  bool enabled = true;

  virtual void Awake() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnDestroy() {}
  // A copy for Instantiate; components that return null are not copied.
  virtual std::unique_ptr<Component> Clone() const { return nullptr; }
  // Called on every component of a copy made by Instantiate once the whole copy exists and
  // before any of it wakes: references copied from the original that point into the original
  // tree are turned into the copy's own through map.
  virtual void RemapReferences(const RefMap& /*map*/) {}

  // Awake has run (or the component lost its single-instance claim and never will).
  bool Awoken() const { return awoken; }
  // Start has run.
  bool Started() const { return started; }

 private:
  friend class Object;
  friend struct detail::Access;
  friend struct detail::KindAccess;
  bool awoken = false;
  bool started = false;
  // Called once, just before Awake: false when another live component holds a single-instance
  // slot this one claims (engine/single.h); the engine then destroys this component's object
  // instead of waking it.
  virtual bool TryClaim() { return true; }
  // Whether this component is of the given kind (engine/kind.h): ENG_KIND answers it for each
  // class that declares one; a component of no declared kind is of none.
  virtual bool IsKind(KindId /*kind*/) const { return false; }
};

// Mixin that makes a component copyable by Instantiate through its copy constructor.
// References to other scene objects are copied as they are; a component whose references
// should follow the copy overrides RemapReferences.
template <class Derived, class Base = Component>
class Copyable : public Base {
 public:
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};

// A handle to a scene object that reads as null once the object has been destroyed.
class ObjRef {
 public:
  ObjRef() = default;
  ObjRef(Object* o);  // NOLINT: implicit by design, a handle is made from a pointer
  Object* get() const;
  Object* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const ObjRef& o) const { return get() == o.get(); }

 private:
  std::weak_ptr<Object> ref_;
};

// A handle to a component of a scene object; null once the object is destroyed.
template <class T>
class CompRef {
 public:
  CompRef() = default;
  CompRef(T* c) : obj_(c ? c->gameObject : nullptr), comp_(c) {}  // NOLINT
  T* get() const { return obj_ ? comp_ : nullptr; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }

 private:
  ObjRef obj_;
  T* comp_ = nullptr;
};

// One node of the scene: named, tagged, with a transform relative to its parent.
class Object : public std::enable_shared_from_this<Object> {
 public:
  std::string name;
  std::string tag;

  // Creation serial number, unique in the run; ties in drawing and hit tests go to the later one.
  uint64_t Serial() const { return serial_; }

  // --- hierarchy
  Object* Parent() const { return parent_; }
  const std::vector<Object*>& Children() const { return children_; }
  // Re-parents; with worldPositionStays the world position, rotation and scale are kept.
  void SetParent(Object* parent, bool worldPositionStays = true);
  // The first direct child with this name, or null.
  Object* Find(const std::string& childName) const;
  // Depth-first search of the subtree (excluding this object) for a name.
  Object* FindDeep(const std::string& childName) const;

  // --- active state
  bool ActiveSelf() const { return active_; }
  bool ActiveInHierarchy() const;
  void SetActive(bool active);
  bool Destroyed() const { return destroyed_; }

  // --- transform. Rotation is Euler degrees; x and y turn about the screen axes (drawn as a squash).
  Vec3 localPosition;
  Vec3 localEuler;
  Vec3 localScale = Vec3::One();
  Vec3 Position() const;                 // world position
  void SetPosition(Vec3 world);
  Vec3 Euler() const;                    // world rotation (sum of the chain)
  void SetEuler(Vec3 world);
  Vec3 LossyScale() const;               // world scale (product of the chain)
  // World point of a local point, and back.
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;

  // --- components
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  // The first component that is a T (its class is T or derives from T; T declares its kind).
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = As<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren() const {  // this object first, then depth first
    if (auto* t = GetComponent<T>()) return t;
    for (Object* ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  // Made by CreateObject and Instantiate only; public because make_shared constructs it.
  explicit Object(std::string n);
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

 private:
  friend struct detail::Access;
  void Attach(std::unique_ptr<Component> c);
  void AwakePending();  // wakes components of this subtree once it is active
  void Wake(Component* c);
  void MarkDestroyed();
  void DetachFromParent();
  bool keepOnLoad_ = false;  // DontDestroyOnLoad: scene loads leave it be
  uint64_t serial_;
  Object* parent_ = nullptr;
  std::vector<Object*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool active_ = true;
  bool destroyed_ = false;
};

// The objects of a tree being instantiated and their copies.
class RefMap {
 public:
  // Instantiate records each original object with its copy.
  void Add(const Object* original, Object* copy) { copies_[original] = copy; }
  // The copy of an object of the original tree (its root included); null for any other
  // object, so a reference that pointed outside the copied tree reads null in the copy.
  Object* Find(const Object* original) const {
    auto it = copies_.find(original);
    return it == copies_.end() ? nullptr : it->second;
  }
  ObjRef Find(const ObjRef& original) const { return Find(original.get()); }

 private:
  std::unordered_map<const Object*, Object*> copies_;
};

// Creates an active object at the root or under parent (local transform identity).
Object* CreateObject(const std::string& name, Object* parent = nullptr);
// Copies an object with its copyable components and its children, under parent.
// The copy keeps the template's name, tag, local transform and active state.
Object* Instantiate(const Object* original, Object* parent = nullptr);
// Destroys the object and its children at the end of the frame; handles read null at once.
void Destroy(Object* obj);
// Keeps a root object alive across scene loads.
void DontDestroyOnLoad(Object* obj);

}  // namespace eng
