// A small keyframe animation runtime: named animations of keyed bone poses played on bone objects.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/timer.h"

namespace eng {

// The pose of one bone relative to its parent: position (x, y in parent units; z is left as
// the scene set it), rotation about z (degrees), scale (x, y) and opacity (0 to 1).
struct BonePose {
  Vec2 position;
  float rotation = 0;
  Vec2 scale{1, 1};
  float alpha = 1;
  constexpr bool operator==(const BonePose&) const = default;
};
// The pose a fraction t (0 to 1) of the way from a to b, every channel linearly.
BonePose Lerp(const BonePose& a, const BonePose& b, float t);

// One bone's pose at a time, in seconds from the animation's start.
struct BoneKey {
  float time = 0;
  BonePose pose;
};

// The keys of one bone, in time order. Between two keys the pose is interpolated linearly;
// before the first key and after the last it holds.
struct BoneTrack {
  std::string bone;
  std::vector<BoneKey> keys;
  // The pose at t seconds; the bone's setup pose when the track has no key.
  BonePose Sample(float t, const BonePose& setup) const;
};

// A named animation: tracks of some bones. It lasts duration seconds, or until its last key
// when duration is left at 0.
struct SkeletonClip {
  std::string name;
  float duration = 0;
  std::vector<BoneTrack> tracks;
  // The length in seconds.
  float Length() const;
};

// The bone objects by name, each with the pose it had when bound, and the skeleton's own tint,
// whose alpha (0 to 1) multiplies every bone's opacity when the mesh is rebuilt.
struct Skeleton {
  // One bone: its name, its object and the pose it had when bound.
  struct Bone {
    std::string name;
    ObjRef object;
    BonePose setup;
  };
  // The bound bones, in binding order.
  std::vector<Bone> bones;
  // The tint; only its alpha is used.
  Color color;
  // The bone called name, or null.
  Bone* FindBone(const std::string& name);
};

// Plays one animation at a time on the bones under its object. Each frame it advances by the
// frame time and rebuilds its mesh (applies the pose) unless updateEveryFrame is off, in which
// case an owner advances it by hand (a ticker).
class SkeletonAnimation : public Behaviour {
  ENG_KIND(SkeletonAnimation);
 public:
  // The animations it can play, by name.
  std::vector<SkeletonClip> animations;
  // The animation Initialize starts (empty: none) and whether it loops.
  std::string animationName;
  bool loop = true;
  // Seconds of animation per second of frame time.
  float timeScale = 1;
  // Turning the component off with SetEnabled(false) clears the playing animation and
  // returns the bones to their setup pose.
  bool clearStateOnDisable = true;
  // The animation's own per-frame advance and mesh rebuild.
  bool updateEveryFrame = true;
  // The bones and the skeleton's tint.
  Skeleton skeleton;
  // Called with the animation's name each time it completes: once at the end of a
  // non-looping one, at the end of every loop of a looping one.
  std::function<void(const std::string&)> onComplete;

  // Binds every bone a track names (this object or a descendant of that name) and records
  // its setup pose, then starts animationName. Does nothing once done unless overwrite.
  void Initialize(bool overwrite = false);
  // Whether Initialize has run.
  bool Valid() const { return initialized_; }
  // Starts an animation from its beginning; false (and nothing changes) for an unknown name.
  bool SetAnimation(const std::string& name, bool looping);
  // Stops the animation and puts every bone back in its setup pose.
  void ClearState();
  // Moves the animation on by seconds (times timeScale) and fires the completions it passes.
  void Advance(float seconds);
  // Applies the current pose and the skeleton's opacity to the bone objects.
  void RebuildMesh();
  // Turns the component on or off, clearing its state on the way off when clearStateOnDisable.
  void SetEnabled(bool on);

  // The playing animation (null: none), its time in seconds since it was set, and whether it loops.
  const SkeletonClip* Current() const;
  // Seconds of the playing animation since it was set (beyond its length when looping).
  float TrackTime() const { return time_; }
  // Whether the playing animation loops.
  bool Looping() const { return looping_; }

  // Initialises before the first frame unless an owner did.
  void Start() override { Initialize(); }
  // Advances by the frame time and rebuilds the mesh, when updateEveryFrame.
  void Update() override;

 private:
  const SkeletonClip* Find(const std::string& name) const;
  void Apply(Skeleton::Bone& bone, const BonePose& pose) const;
  bool initialized_ = false;
  std::string current_;
  bool looping_ = false;
  bool completed_ = false;  // a non-looping animation has reported its end
  float time_ = 0;
  uint64_t setCount_ = 0;  // tells Advance that a completion callback started another animation
};

}  // namespace eng
