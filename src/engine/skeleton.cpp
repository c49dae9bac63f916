// The keyframe animation runtime: sampling tracks, completions and applying poses to bones.
#include "engine/skeleton.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/sprite.h"
#include "engine/ui.h"

namespace eng {

// Plays keyframed clips on a tree of scene objects. Initialize binds track names to objects and
// records their setup poses; until it has run, RebuildMesh does nothing. On each Update, Advance
// moves the time of the current clip and fires completions, then RebuildMesh samples a pose per
// bone and Apply writes it to the object. A bone the current clip has no track for falls back to
// its setup pose.
BonePose Lerp(const BonePose& a, const BonePose& b, float t) {
  BonePose p;
  p.position = {Lerp(a.position.x, b.position.x, t), Lerp(a.position.y, b.position.y, t)};
  p.rotation = Lerp(a.rotation, b.rotation, t);
  p.scale = {Lerp(a.scale.x, b.scale.x, t), Lerp(a.scale.y, b.scale.y, t)};
  p.alpha = Lerp(a.alpha, b.alpha, t);
  return p;
}

BonePose BoneTrack::Sample(float t, const BonePose& setup) const {
  if (keys.empty()) return setup;
  if (t <= keys.front().time) return keys.front().pose;
  if (t >= keys.back().time) return keys.back().pose;
  // Keys must be sorted by time. The two returns above ensure that next is neither the first key
  // nor the end, so next - 1 is valid. With keys at 0, 0.5 and 1, t = 0.6 blends the last two at
  // (0.6 - 0.5) / 0.5 = 0.2.
  const auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const BoneKey& k) { return v < k.time; });
  const BoneKey& b = *next;
  const BoneKey& a = *(next - 1);
  const float span = b.time - a.time;
  return span > 0 ? Lerp(a.pose, b.pose, (t - a.time) / span) : b.pose;
}

// A positive duration wins; otherwise the clip ends at its latest key, or at 0 when it has none.
float SkeletonClip::Length() const {
  if (duration > 0) return duration;
  float end = 0;
  for (const BoneTrack& tr : tracks)
    if (!tr.keys.empty()) end = std::max(end, tr.keys.back().time);
  return end;
}

Skeleton::Bone* Skeleton::FindBone(const std::string& name) {
  for (Bone& b : bones)
    if (b.name == name) return &b;
  return nullptr;
}

namespace {

// The opacity a bone object shows: the first of sprite, image and text it carries.
float AlphaOf(const Object* o) {
  if (auto* s = o->GetComponent<Sprite>()) return s->color.a;
  if (auto* i = o->GetComponent<Image>()) return i->color.a;
  if (auto* t = o->GetComponent<TextLabel>()) return t->color.a;
  if (auto* u = o->GetComponent<UIText>()) return u->color.a;
  return 1;
}

BonePose PoseOf(const Object* o) {
  return {{o->localPosition.x, o->localPosition.y}, o->localEuler.z, {o->localScale.x, o->localScale.y}, AlphaOf(o)};
}

}  // namespace

void SkeletonAnimation::Initialize(bool overwrite) {
  if (initialized_ && !overwrite) return;
  // Setup poses are read from the objects as they stand, so a forced call after playback takes the
  // last applied pose as the new setup.
  for (Skeleton::Bone& b : skeleton.bones)
    if (Object* o = b.object.get()) b.setup = PoseOf(o);
  for (const SkeletonClip& clip : animations)
    for (const BoneTrack& tr : clip.tracks) {
      if (skeleton.FindBone(tr.bone)) continue;
      // A track may drive the component's own object as well as one below it.
      Object* o = tr.bone == gameObject->name ? gameObject : gameObject->FindDeep(tr.bone);
      if (!o) {
        Log("Skeleton " + gameObject->name + ": no bone object " + tr.bone);
        continue;
      }
      skeleton.bones.push_back({tr.bone, o, PoseOf(o)});
    }
  initialized_ = true;
  current_.clear();
  time_ = 0;
  completed_ = false;
  if (!animationName.empty()) SetAnimation(animationName, loop);
}

const SkeletonClip* SkeletonAnimation::Find(const std::string& name) const {
  for (const SkeletonClip& c : animations)
    if (c.name == name) return &c;
  return nullptr;
}

const SkeletonClip* SkeletonAnimation::Current() const { return current_.empty() ? nullptr : Find(current_); }

bool SkeletonAnimation::SetAnimation(const std::string& name, bool looping) {
  if (!Find(name)) {
    Log("Skeleton " + (gameObject ? gameObject->name : std::string()) + ": no animation " + name);
    return false;
  }
  current_ = name;
  looping_ = looping;
  completed_ = false;
  time_ = 0;
  // Counts restarts of the same clip too, which a comparison of names would miss.
  ++setCount_;
  return true;
}

void SkeletonAnimation::ClearState() {
  current_.clear();
  time_ = 0;
  completed_ = false;
  ++setCount_;
  // With no current clip, this puts the bones back in their setup poses.
  RebuildMesh();
}

void SkeletonAnimation::Advance(float seconds) {
  const SkeletonClip* clip = Current();
  if (!clip) return;
  const float before = time_;
  time_ += seconds * timeScale;
  const float len = clip->Length();
  const std::string name = current_;  // a completion may start another animation
  const uint64_t set = setCount_;
  if (looping_ && len > 0) {
    if (time_ <= before) return;
    // time_ is never wrapped, so one long step can finish several passes: with len 2, going from
    // 1.5 to 6.5 gives 3 - 0 = 3 completions. The loop stops once a callback sets or clears the
    // animation.
    const double passes = std::floor(time_ / len) - std::floor(before / len);
    for (double k = 0; k < passes && setCount_ == set; ++k)
      if (onComplete) onComplete(name);
  } else if (!completed_ && time_ >= len) {
    // Set before the callback, which may start a clip and reset the flag; setting it afterwards
    // would mark that new clip as completed.
    completed_ = true;
    if (onComplete) onComplete(name);
  }
}

void SkeletonAnimation::Apply(Skeleton::Bone& bone, const BonePose& pose) const {
  Object* o = bone.object.get();
  if (!o) return;
  o->localPosition.x = pose.position.x;
  o->localPosition.y = pose.position.y;
  o->localEuler.z = pose.rotation;
  o->localScale.x = pose.scale.x;
  o->localScale.y = pose.scale.y;
  // Replaces the object's alpha rather than scaling it, so repeated calls don't compound.
  const float a = pose.alpha * skeleton.color.a;
  if (auto* s = o->GetComponent<Sprite>()) s->color.a = a;
  if (auto* i = o->GetComponent<Image>()) i->color.a = a;
  if (auto* t = o->GetComponent<TextLabel>()) t->color.a = a;
  if (auto* u = o->GetComponent<UIText>()) u->color.a = a;
}

void SkeletonAnimation::RebuildMesh() {
  if (!initialized_) return;
  const SkeletonClip* clip = Current();
  float t = 0;
  if (clip) {
    const float len = clip->Length();
    // A looping clip wraps (time 5, len 2 samples at 1); a clip played once holds its end.
    t = looping_ && len > 0 ? std::fmod(time_, len) : std::min(time_, len);
  }
  for (Skeleton::Bone& bone : skeleton.bones) {
    const BoneTrack* track = nullptr;
    if (clip)
      for (const BoneTrack& tr : clip->tracks)
        if (tr.bone == bone.name) track = &tr;
    Apply(bone, track ? track->Sample(t, bone.setup) : bone.setup);
  }
}

// Only the change from enabled to disabled clears the state; enabling again does not restart the
// clip.
void SkeletonAnimation::SetEnabled(bool on) {
  if (!on && enabled && clearStateOnDisable) ClearState();
  enabled = on;
}

void SkeletonAnimation::Update() {
  // When this is off, time and pose move only through direct calls to Advance and RebuildMesh.
  if (!updateEveryFrame) return;
  Advance(E().clock.deltaTime);
  RebuildMesh();
}

}  // namespace eng
