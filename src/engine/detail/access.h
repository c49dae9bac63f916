// Engine-only access to the bookkeeping behind objects, components, audio sources and the
// object registry; game code never includes this header.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/object.h"

namespace eng::detail {

// The one friend of the engine's classes: engine sources reach private bookkeeping through it
// so the public headers show only what a game uses.
struct Access {
  // --- registry
  static std::vector<std::shared_ptr<Object>>& Objects() { return E().objects_; }
  static void Register(std::shared_ptr<Object> o) { E().objects_.push_back(std::move(o)); }
  // Queues a destroyed object for the end-of-frame release.
  static void QueueDestroy(Object* o) { E().pendingDestroy_.push_back(o); }

  // --- objects
  static void Attach(Object& o, std::unique_ptr<Component> c) { o.Attach(std::move(c)); }
  static void MarkDestroyed(Object& o) { o.MarkDestroyed(); }
  static void DetachFromParent(Object& o) { o.DetachFromParent(); }
  static bool KeepOnLoad(const Object& o) { return o.keepOnLoad_; }
  static void SetKeepOnLoad(Object& o) { o.keepOnLoad_ = true; }

  // --- components
  static void SetStarted(Component& c) { c.started = true; }
};

}  // namespace eng::detail
