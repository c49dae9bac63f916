// The single entry for sound effects: every effect the game plays goes through PlaySound.
#pragma once

#include <string>
#include <utility>
#include <vector>

class SoundManager {
 public:
  // Plays the effect called name once at volume (0..1) on a player of its own, fire and
  // forget; silent while sound is switched off (Data::isSound not 1) and when no clip has
  // that name.
  static void PlaySound(const std::string& name, float volume);
  // Every call of PlaySound in order, name and volume, also while silent (tests read it; the
  // headless run keeps it). Cleared by ResetCalls.
  static const std::vector<std::pair<std::string, float>>& Calls();
  static void ResetCalls();
};
