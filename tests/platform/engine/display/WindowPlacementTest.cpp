/*
 * Checks PlaceWindow, which turns a wanted size, a usable screen area and the frame's thickness
 * into the rectangle of the window's own area, frame excluded. Unless the size is to be kept, it
 * is first cut to what fits inside the frame; the framed whole is then centred, with its offset
 * held at zero when there is no room to spare.
 */
#include "platform/engine/display/WindowPlacement.h"

#include <gtest/gtest.h>

#include <ostream>

namespace engine {

// Lets a failed EXPECT_EQ print readable rectangles. It sits outside the unnamed namespace because
// googletest finds it by argument-dependent lookup in engine.
std::ostream& operator<<(std::ostream& out, const WindowRect& r) {
  return out << r.width << "x" << r.height << " at " << r.x << "," << r.y;
}

namespace {

TEST(WindowPlacement, TheWindowFitsTheUsableAreaAndIsCentredInItUnlessItsSizeWasGiven) {
  const WindowRect screen{0, 0, 1280, 800};
  const WindowFrame none{};
  // A title bar of 30 and borders of 4: the window's own area is 8 narrower and 34 lower.
  const WindowFrame framed{30, 4, 4, 4};
  struct Case {
    const char* what;
    int width, height;
    WindowRect usable;
    WindowFrame frame;
    bool keepSize;
    WindowRect placed;
  } cases[] = {
      {"the default size on a smaller screen", 1920, 1080, screen, none, false, {0, 0, 1280, 800}},
      {"a smaller window is centred", 1024, 600, screen, none, false, {128, 100, 1024, 600}},
      {"odd room: halves rounded down", 1001, 601, screen, none, false, {139, 99, 1001, 601}},
      {"a window as large as the screen", 1280, 800, screen, none, false, {0, 0, 1280, 800}},
      {"too wide only", 1600, 600, screen, none, false, {0, 100, 1280, 600}},
      {"a desktop panel of 27 across the top", 1920, 1080, {0, 27, 1280, 773}, none, false, {0, 27, 1280, 773}},
      {"a second display to the right", 1920, 1080, {1920, 0, 1280, 800}, none, false, {1920, 0, 1280, 800}},
      {"the frame counts as part of the window", 1920, 1080, screen, framed, false, {4, 30, 1272, 766}},
      {"a framed smaller window centred with its frame", 1000, 600, {100, 50, 1280, 800}, framed, false,
       {240, 163, 1000, 600}},
      {"a given size larger than the screen is kept at the corner", 1920, 1080, screen, none, true, {0, 0, 1920, 1080}},
      {"a given smaller size is centred", 800, 600, screen, none, true, {240, 100, 800, 600}},
      {"a given size with a frame", 1280, 800, screen, framed, true, {4, 30, 1280, 800}},
      {"no usable area left: one pixel", 1920, 1080, {0, 0, 4, 20}, framed, false, {4, 30, 1, 1}},
  };
  for (const Case& c : cases) {
    // Framed example: 1000 + 8 = 1008 leaves 272 of 1280, so x = 100 + 136 + 4 = 240; 600 + 34 =
    // 634 leaves 166 of 800, so y = 50 + 83 + 30 = 163.
    EXPECT_EQ(PlaceWindow(c.width, c.height, c.usable, c.frame, c.keepSize), c.placed) << c.what;
  }
}

}  // namespace
}  // namespace engine
