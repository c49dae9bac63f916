// The sound entry: records each call and hands audible ones to the player.
#include "services/sound_manager.h"

#include "board/data.h"

namespace {
std::vector<std::pair<std::string, float>>& Log() {
  static std::vector<std::pair<std::string, float>> calls;
  return calls;
}
}  // namespace

void SoundManager::PlaySound(const std::string& name, float volume) {
  Log().emplace_back(name, volume);
  if (Data::isSound == 0) return;
  if (player) player(name, volume);
}

const std::vector<std::pair<std::string, float>>& SoundManager::Calls() { return Log(); }

void SoundManager::ResetCalls() { Log().clear(); }
