#pragma once
// The player window's size in pixels and its pixel density. There is no real window: the player
// sets these from its configuration and tests set what they need. Main thread only.

namespace engine {

class Screen {
 public:
  Screen() = delete;

  static int width();
  static int height();
  // Dots per inch; 0 when unknown (the engine's convention).
  static float dpi();

  // Non-positive sizes are refused (the values stay). Defaults: 1920 × 1080.
  static void SetResolution(int width, int height);
  static void SetDpi(float dpi);
};

}  // namespace engine
