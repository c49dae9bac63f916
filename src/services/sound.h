// Sound players, their pool with the clips of the resource folder "Sounds", and the music.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/object.h"
#include "engine/timer.h"
#include "engine/single.h"

// Where the resource folder of sound clips gets its contents; the game's content installs
// both sources once at start-up (our clips are made by code, not read from files).
struct SoundResources {
  // Every clip of a folder ("Sounds"), each named by its file name without extension.
  static inline std::function<std::vector<eng::ClipPtr>(const std::string& folder)> loadFolder;
  // The clip at a resource path ("Sounds/btn"), or null when there is none.
  static inline std::function<eng::ClipPtr(const std::string& path)> loadFile;
  // Resource folder of the sound effects.
  static constexpr const char* kFolder = "Sounds";
};

// One sound player; lives until its clip has ended (a looping one is kept).
class Sound : public eng::Copyable<Sound, eng::Behaviour> {
  ENG_KIND(Sound);
 public:
  // The player on this object (made here when the object has none).
  eng::AudioSource* audioSource = nullptr;

  // Finds the object's player, adding one to a copy that came without it.
  void Awake() override;
  // Plays audioClip at volume (0..1), looping when isLoop; a one-shot removes its own object
  // after the clip's length in seconds of real time.
  void PlaySound(eng::ClipPtr audioClip, float volume, bool isLoop);
};

// The run-wide pool of sound players and the clip table; a second pool destroys its own object.
class PoolsSound : public eng::SingleInstance<PoolsSound> {
 public:
  // The template of a player: an inactive object with a Sound (and its AudioSource).
  eng::ObjRef soundTemplate;
  // Idle players, taken first by GetObjectForType (nothing puts a player back).
  std::vector<eng::CompRef<Sound>> pooledObjects;
  // Every clip of "Sounds" by name, filled once when the pool is created.
  std::map<std::string, eng::ClipPtr> audioClips;

  // Claims the instance, keeps the object across scene loads and loads every clip of "Sounds".
  void Awake() override;
  // Starts with no idle players.
  void Start() override;
  // A player: the first idle one made active, else (unless onlyPooled, then null) a new copy of
  // the template with the template's name; isParent puts it under the pool. objectType is unused.
  Sound* GetObjectForType(const std::string& objectType, bool onlyPooled, bool isParent);
  // The clip called name: from the start-up table, else read on demand from "Sounds/" + name;
  // null when neither has it.
  eng::ClipPtr Clip(const std::string& name) const;
};

// The two music players (background and the continue offer's tune). A second manager destroys
// its own object.
class MusicManager : public eng::SingleInstance<MusicManager> {
 public:
  // The background music's player (looping), on a child object.
  eng::CompRef<eng::AudioSource> audioSourceBG;
  // The continue offer's music player (looping), on a child object.
  eng::CompRef<eng::AudioSource> audioSourceSave;

  // Keeps the object across scene loads.
  void Awake() override;

  // Starts audioSource at volume (0..1), only while sound is on (Data::isSound == 1).
  void Play(eng::AudioSource* audioSource, float volume);
  // Pauses audioSource.
  void Pause(eng::AudioSource* audioSource);
  // True while audioSource is playing (not paused).
  bool IsPlaying(const eng::AudioSource* audioSource) const;

  // The background music: playing, play at volume (0..1), pause.
  virtual bool IsPlaying() const { return IsPlaying(audioSourceBG.get()); }
  virtual void Play(float volume) { Play(audioSourceBG.get(), volume); }
  virtual void Pause() { Pause(audioSourceBG.get()); }
  // The continue offer's tune: play at volume (0..1), pause.
  virtual void PlaySave(float volume) { Play(audioSourceSave.get(), volume); }
  virtual void PauseSave() { Pause(audioSourceSave.get()); }
};
