// The single entry for sound effects: every effect the game plays goes through PlaySound.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

class SoundManager {
 public:
  // Plays the effect called name at volume (0..1); silent while sound is switched off
  // (Data::isSound == 0).
  static void PlaySound(const std::string& name, float volume);
  // Every call of PlaySound in order, name and volume, also while silent (tests read it; the
  // headless run keeps it). Cleared by ResetCalls.
  static const std::vector<std::pair<std::string, float>>& Calls();
  static void ResetCalls();
  // Where the effect is played; the clips come with the sound set (until then nothing plays).
  static inline std::function<void(const std::string&, float)> player;
};
