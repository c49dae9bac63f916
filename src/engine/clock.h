// The frame clock: scaled and unscaled time, frame time and frame count.
#pragma once

#include <cstdint>

namespace eng {

// Times in seconds. Scaled time is unscaled time multiplied by timeScale.
struct Clock {
  float time = 0;
  float unscaledTime = 0;
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  int64_t frameCount = 0;
  // Frames per second the back end aims for.
  int targetFrameRate = 60;
};

}  // namespace eng
