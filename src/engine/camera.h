// The orthographic world camera: screen, viewport and world conversions.
#pragma once

#include "engine/math.h"

namespace eng {

// Screen pixels have their origin at the top-left; viewport coordinates run 0..1 from the
// bottom-left; world y grows upwards.
class Camera {
 public:
  Vec3 position;              // world centre of the view (z is ignored)
  float orthographicSize = 6.4f;  // half of the visible height, in world units
  Color background = Color::Bytes(0, 0, 0);
  // The screen the game lays itself out on, in pixels.
  int screenWidth = 720, screenHeight = 1280;
  // The window that screen sits in, in pixels, and the screen's top-left corner in it: a window
  // wider than the game wants shows the screen as a centred column. 0 x 0: the window is the
  // screen. The draw list covers the whole window; what lies beside the column is backdrop.
  int windowWidth = 0, windowHeight = 0, screenX = 0, screenY = 0;
  // The part of the screen clear of notches and rounded corners, in pixels from the
  // bottom-left; a back end that knows of none leaves it empty, which means the whole screen.
  Rect safeArea;
  Rect SafeArea() const {
    if (safeArea.width > 0 && safeArea.height > 0) return safeArea;
    return {0, 0, static_cast<float>(screenWidth), static_cast<float>(screenHeight)};
  }

  float PixelsPerUnit() const { return screenHeight / (2.f * orthographicSize); }
  float Aspect() const { return static_cast<float>(screenWidth) / static_cast<float>(screenHeight); }
  Vec3 ScreenToWorldPoint(Vec2 screen) const {
    const float ppu = PixelsPerUnit();
    return {position.x + (screen.x - screenWidth * 0.5f) / ppu, position.y - (screen.y - screenHeight * 0.5f) / ppu, 0};
  }
  Vec2 WorldToScreenPoint(Vec3 world) const {
    const float ppu = PixelsPerUnit();
    return {screenWidth * 0.5f + (world.x - position.x) * ppu, screenHeight * 0.5f - (world.y - position.y) * ppu};
  }
  Vec3 ViewportToWorldPoint(Vec2 vp) const {
    return ScreenToWorldPoint({vp.x * screenWidth, (1.f - vp.y) * screenHeight});
  }
  Vec2 WorldToViewportPoint(Vec3 world) const {
    Vec2 s = WorldToScreenPoint(world);
    return {s.x / screenWidth, 1.f - s.y / screenHeight};
  }
};

}  // namespace eng
