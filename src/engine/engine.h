// The engine: one clock, input, camera, random generator, scenes, mixer and the frame step.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/clock.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/random.h"
#include "engine/render.h"
#include "engine/scene.h"

namespace eng {

namespace detail {
struct Access;
}

class Engine {
 public:
  static Engine& Get();

  Clock clock;
  Input input;
  Camera camera;
  Random random;
  Scenes scenes;
  Mixer mixer;
  DrawList drawList;
  // Where warnings go (the platform log); stderr when unset.
  std::function<void(const std::string&)> logSink;

  // One frame of dt seconds of real time: input, UI events, Start and Update of behaviours,
  // timers, tweens, deferred destroys, a pending scene load, then the draw list.
  void Step(float dt);
  // Tells every behaviour that the application was paused (true) or resumed (false).
  void BroadcastApplicationPause(bool paused);
  // Why the application is paused: it went to the background, or a full-screen advert covers
  // it. Behaviours hear one pause when the first cause begins and one resume when the last
  // ends, as a phone app covered by an advert hears nothing while it is sent away and back.
  enum class PauseCause : unsigned { Background = 1, Covered = 2 };
  void SetApplicationPaused(PauseCause cause, bool paused);
  bool ApplicationPausedBy(PauseCause cause) const { return (pauseCauses_ & static_cast<unsigned>(cause)) != 0; }
  // Rebuilds drawList for the camera's screen size.
  void BuildDrawList();
  // Destroys every object at once and returns clock, input, random, tweens, timers and the
  // single-instance slots to their start values (tests).
  void Reset();

  // Runs the end-of-frame destroys now (OnDestroy, then release), for code that throws
  // objects away outside the frame step: a loading step, a test.
  void FlushDestroyed();
  // Root objects in creation order.
  std::vector<Object*> Roots() const;
  // Objects alive or destroyed but not yet released by the end of the frame.
  size_t ObjectCount() const { return objects_.size(); }

 private:
  friend struct detail::Access;
  void RunBehaviours();
  // Every object in creation order; destroyed ones stay until FlushDestroyed.
  std::vector<std::shared_ptr<Object>> objects_;
  // Non-empty while a Destroy awaits FlushDestroyed.
  std::vector<Object*> pendingDestroy_;
  unsigned pauseCauses_ = 0;
};

inline Engine& E() { return Engine::Get(); }
// Writes a line to the platform log.
void Log(const std::string& line);
// The first active object with this name anywhere, or null.
Object* FindObject(const std::string& name);
// Every active object with this tag.
std::vector<Object*> FindObjectsWithTag(const std::string& tag);

}  // namespace eng
