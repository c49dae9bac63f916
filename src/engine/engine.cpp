// The frame step, the object registry and engine-wide helpers.
#include "engine/engine.h"

#include <algorithm>
#include <cstdio>

#include "engine/detail/access.h"
#include "engine/detail/step.h"
#include "engine/single.h"
#include "engine/text.h"
#include "engine/timer.h"
#include "engine/tween.h"
#include "engine/ui.h"

namespace eng {

// Drives one shared engine, built on first use, through its frames. Step moves the clock on, takes
// in the queued input, runs behaviours, timers and tweens, and only then releases destroyed
// objects and switches scenes. Destroyed objects stay in objects_ with a mark until
// FlushDestroyed, so the raw pointers gathered during a frame hold as long as nothing flushes
// midway. Scene loads are deferred in the same way: Load records a name and ApplyPending acts on
// it.
Engine& Engine::Get() {
  static Engine e;
  return e;
}

void Log(const std::string& line) {
  if (E().logSink)
    E().logSink(line);
  else
    std::fprintf(stderr, "%s\n", line.c_str());
}

std::vector<Object*> Engine::Roots() const {
  std::vector<Object*> r;
  for (auto& o : objects_)
    if (!o->Parent() && !o->Destroyed()) r.push_back(o.get());
  return r;
}

// Scans the registry in creation order, so the oldest active object wins when names repeat.
Object* FindObject(const std::string& name) {
  for (auto& o : detail::Access::Objects())
    if (o->name == name && o->ActiveInHierarchy()) return o.get();
  return nullptr;
}

std::vector<Object*> FindObjectsWithTag(const std::string& tag) {
  std::vector<Object*> r;
  for (auto& o : detail::Access::Objects())
    if (o->tag == tag && o->ActiveInHierarchy()) r.push_back(o.get());
  return r;
}

void Engine::RunBehaviours() {
  // Objects created by a Start or Update lie past n and wait for the next frame.
  const size_t n = objects_.size();
  std::vector<Component*> ready;
  for (size_t i = 0; i < n; ++i) {
    Object* o = objects_[i].get();
    if (!o->ActiveInHierarchy()) continue;
    for (auto& c : o->Components())
      if (c->enabled && c->Awoken() && !c->Started()) ready.push_back(c.get());
  }
  // Start may destroy other objects; a destroyed object's components are skipped.
  for (Component* c : ready) {
    if (c->gameObject->Destroyed() || c->Started()) continue;
    detail::Access::SetStarted(*c);
    c->Start();
  }
  // Gathered after the Start pass, so a component started above also gets its first Update in this
  // frame.
  std::vector<Component*> update;
  for (size_t i = 0; i < n && i < objects_.size(); ++i) {
    Object* o = objects_[i].get();
    if (!o->ActiveInHierarchy()) continue;
    for (auto& c : o->Components())
      if (c->enabled && c->Started()) update.push_back(c.get());
  }
  for (Component* c : update) {
    // Components are owned by their objects, which live until FlushDestroyed.
    if (c->gameObject->Destroyed() || !c->enabled || !c->gameObject->ActiveInHierarchy()) continue;
    c->Update();
  }
}

void Engine::FlushDestroyed() {
  for (int guard = 0; guard < 64 && !pendingDestroy_.empty(); ++guard) {
    // Entries are never dereferenced: the queue only signals that a scan is due. Clearing it first
    // lets a Destroy made inside OnDestroy ask for another pass, up to 64.
    pendingDestroy_.clear();
    std::vector<std::shared_ptr<Object>> dead;
    for (auto& o : objects_)
      if (o->Destroyed()) dead.push_back(o);
    // Every OnDestroy runs before any object in dead is released, so handlers can still reach one
    // another.
    for (auto& o : dead)
      for (auto& c : o->Components()) c->OnDestroy();
    for (auto& o : dead) {
      Object* p = o->Parent();
      if (p && !p->Destroyed()) detail::Access::DetachFromParent(*o);
    }
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](auto& o) { return o->Destroyed(); }), objects_.end());
    // dead releases the objects here; OnDestroy may have queued more.
  }
}

void Engine::Step(float dt) {
  clock.unscaledDeltaTime = dt;
  // With dt 0.02 and timeScale 0.5, scaled time gains 0.01 while unscaled time gains 0.02.
  clock.deltaTime = dt * clock.timeScale;
  clock.unscaledTime += dt;
  clock.time += clock.deltaTime;
  ++clock.frameCount;

  input.BeginFrame();
  ui::ProcessInput();
  RunBehaviours();
  detail::StepTimers(clock.deltaTime, clock.unscaledDeltaTime);
  detail::StepTweens(clock.deltaTime, clock.unscaledDeltaTime);
  FlushDestroyed();
  scenes.ApplyPending();
  // Releases what the new scene's builder destroyed, before the draw list is built.
  FlushDestroyed();
  BuildDrawList();
}

void Engine::BroadcastApplicationPause(bool paused) {
  const size_t n = objects_.size();
  // Indexed loops, because a handler may add objects or components and so move the vectors'
  // storage.
  for (size_t i = 0; i < n && i < objects_.size(); ++i) {
    Object* o = objects_[i].get();
    if (o->Destroyed() || !o->ActiveInHierarchy()) continue;
    for (size_t k = 0; k < o->Components().size(); ++k) {
      Component* c = o->Components()[k].get();
      if (c->enabled && c->Awoken()) c->OnApplicationPause(paused);
    }
  }
}

void Engine::SetApplicationPaused(PauseCause cause, bool paused) {
  const unsigned before = pauseCauses_;
  if (paused)
    pauseCauses_ |= static_cast<unsigned>(cause);
  else
    pauseCauses_ &= ~static_cast<unsigned>(cause);
  // Broadcasts only when the set of causes turns empty or stops being so: 0 to 2 pauses, 2 to 3
  // and 3 to 2 are silent, 2 to 0 resumes.
  if ((before == 0) != (pauseCauses_ == 0)) BroadcastApplicationPause(pauseCauses_ != 0);
}

void Engine::Reset() {
  pauseCauses_ = 0;
  for (auto& o : objects_) detail::Access::MarkDestroyed(*o);
  // FlushDestroyed does nothing on an empty queue; a null entry is enough to start it.
  pendingDestroy_.push_back(nullptr);
  FlushDestroyed();
  objects_.clear();
  pendingDestroy_.clear();
  detail::ResetTimers();
  detail::ResetTweens();
  ResetInstances();
  clock = Clock();
  input.Reset();
  camera = Camera();
  random.Seed(1);
  scenes.Clear();
  mixer.Reset();
  drawList = DrawList();
}

bool Scenes::Load(const std::string& name) {
  if (!Has(name)) {
    Log("Scene not found: " + name);
    return false;
  }
  // A later Load in the same frame replaces this name; an unknown one leaves it pending.
  pending_ = name;
  return true;
}

bool Scenes::LoadNow(const std::string& name) {
  if (!Has(name)) {
    Log("Scene not found: " + name);
    return false;
  }
  pending_ = name;
  ApplyPending();
  return true;
}

void Scenes::ApplyPending() {
  if (pending_.empty()) return;
  std::string name;
  // Emptied before any handler or builder runs, so a Load made by one of them stays pending for a
  // later ApplyPending.
  name.swap(pending_);
  for (Object* r : E().Roots())
    if (!detail::Access::KeepOnLoad(*r)) Destroy(r);
  E().FlushDestroyed();
  active_ = name;
  builders_[name]();
}

}  // namespace eng
