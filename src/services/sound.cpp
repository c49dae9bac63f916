// Sound players, their pool and clip table, and the two music players.
#include "services/sound.h"

#include "services/sound_switch.h"
#include "engine/engine.h"

void Sound::Awake() {
  // A copy made from the template carries the template's pointer, or none at all.
  audioSource = gameObject->GetComponent<eng::AudioSource>();
  if (!audioSource) audioSource = gameObject->AddComponent<eng::AudioSource>();
}

void Sound::PlaySound(eng::ClipPtr audioClip, float volume, bool isLoop) {
  if (!audioSource) Awake();
  const float length = audioClip ? audioClip->Length() : 0.f;
  audioSource->clip = std::move(audioClip);
  audioSource->volume = volume;
  audioSource->loop = isLoop;
  audioSource->Play();
  if (isLoop) return;
  // Real time, as the device plays it: a slowed or paused game must not cut a sound short
  // or keep a finished player around. The mixer runs ahead of this clock, so the clip has
  // been mixed in full when the player goes.
  eng::Object* self = gameObject;
  eng::timer::After(self, length, [self] { eng::Destroy(self); }, eng::TimeKind::Unscaled);
}

void PoolsSound::Awake() {
  if (!gameObject->Parent()) eng::DontDestroyOnLoad(gameObject);
  if (!SoundResources::loadFolder) return;
  for (const eng::ClipPtr& clip : SoundResources::loadFolder(SoundResources::kFolder))
    if (clip) audioClips[clip->name] = clip;
}

void PoolsSound::Start() { pooledObjects.clear(); }

Sound* PoolsSound::GetObjectForType(const std::string& /*objectType*/, bool onlyPooled, bool isParent) {
  Sound* player = nullptr;
  // Players removed behind the pool's back read null and are dropped on the way.
  while (!player && !pooledObjects.empty()) {
    player = pooledObjects.front().get();
    pooledObjects.erase(pooledObjects.begin());
  }
  if (player) {
    player->gameObject->SetActive(true);
  } else {
    if (onlyPooled || !soundTemplate) return nullptr;
    eng::Object* copy = eng::Instantiate(soundTemplate.get(), nullptr);
    copy->name = soundTemplate->name;
    // The template rests inactive; a copy must be heard.
    copy->SetActive(true);
    player = copy->GetComponent<Sound>();
    if (!player) {
      eng::Destroy(copy);
      return nullptr;
    }
  }
  // Under the pool, which is kept across scene loads, a player outlives the scene it began in.
  if (isParent) player->gameObject->SetParent(gameObject, false);
  return player;
}

eng::ClipPtr PoolsSound::Clip(const std::string& name) const {
  if (auto it = audioClips.find(name); it != audioClips.end()) return it->second;
  if (!SoundResources::loadFile) return nullptr;
  return SoundResources::loadFile(std::string(SoundResources::kFolder) + "/" + name);
}

void MusicManager::Awake() {
  if (!gameObject->Parent()) eng::DontDestroyOnLoad(gameObject);
}

void MusicManager::Play(eng::AudioSource* audioSource, float volume) {
  if (SoundSwitch::isSound != 1 || !audioSource) return;
  audioSource->volume = volume;
  audioSource->Play();
}

void MusicManager::Pause(eng::AudioSource* audioSource) {
  if (audioSource) audioSource->Pause();
}

bool MusicManager::IsPlaying(const eng::AudioSource* audioSource) const {
  return audioSource && audioSource->IsPlaying();
}
