// The sound switch that every player of sound obeys.
#pragma once

// 1 while sound effects and music are on, 0 while off. The game settings know it as
// Data::isSound (loaded from and stored under "Zumbar2KtSound").
struct SoundSwitch {
  static inline int isSound = 0;
};
