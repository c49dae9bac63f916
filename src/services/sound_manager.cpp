// The sound entry: tells the test hook of each call and plays audible ones on a player from the pool.
#include "services/sound_manager.h"

#include "services/sound_switch.h"
#include "services/sound.h"

void SoundManager::PlaySound(const std::string& name, float volume) {
  if (onPlay) onPlay(name, volume);
  if (SoundSwitch::isSound != 1) return;
  PoolsSound* pool = PoolsSound::instance.get();
  if (!pool) return;
  Sound* player = pool->GetObjectForType("Sound", false, true);
  if (!player) return;
  // A name without a clip still takes a player, which goes again at once: nothing is heard.
  player->PlaySound(pool->Clip(name), volume, false);
}
