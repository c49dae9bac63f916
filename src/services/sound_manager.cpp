// The sound entry: records each call and plays audible ones on a player from the pool.
#include "services/sound_manager.h"

#include "services/sound_switch.h"
#include "services/sound.h"

namespace {
std::vector<std::pair<std::string, float>>& Log() {
  static std::vector<std::pair<std::string, float>> calls;
  return calls;
}
}  // namespace

void SoundManager::PlaySound(const std::string& name, float volume) {
  Log().emplace_back(name, volume);
  if (SoundSwitch::isSound != 1) return;
  PoolsSound* pool = PoolsSound::instance.get();
  if (!pool) return;
  Sound* player = pool->GetObjectForType("Sound", false, true);
  if (!player) return;
  // A name without a clip still takes a player, which goes again at once: nothing is heard.
  player->PlaySound(pool->Clip(name), volume, false);
}

const std::vector<std::pair<std::string, float>>& SoundManager::Calls() { return Log(); }

void SoundManager::ResetCalls() { Log().clear(); }
