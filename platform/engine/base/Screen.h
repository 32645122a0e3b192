#pragma once
// The player window's size in pixels and its pixel density: the player sets them from its
// configuration and its window (a resize sets the new size; every UI panel that follows Screen is
// laid out again for it), tests set what they need. Main thread only.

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
