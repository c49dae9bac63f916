// The record of the game's sound requests (every SoundManager::PlaySound, also the silent
// ones), kept by the tests through the manager's hook rather than by the game.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "services/sound_manager.h"

class SoundCalls {
 public:
  // Every request since the last Reset, in order: effect name and volume (0..1).
  static const std::vector<std::pair<std::string, float>>& All() { return Record(); }
  // How many requests of the effect called name the record holds.
  static int Count(const std::string& name) {
    int k = 0;
    for (const auto& [n, v] : Record()) k += n == name;
    return k;
  }
  // Empties the record and (re)installs the recorder on SoundManager.
  static void Reset() {
    Record().clear();
    SoundManager::onPlay = [](const std::string& name, float volume) { Record().emplace_back(name, volume); };
  }

 private:
  static std::vector<std::pair<std::string, float>>& Record() {
    static std::vector<std::pair<std::string, float>> calls;
    return calls;
  }
};
