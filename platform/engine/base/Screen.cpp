/*
 * Keeps one shared record of window size and pixel density, checked by the setters and returned by
 * the getters.
 */
#include "platform/engine/base/Screen.h"

namespace engine {

namespace {
struct ScreenState {
  int width = 1920;
  int height = 1080;
  float dpi = 96.0f;
};
ScreenState& State() {
  static ScreenState state;
  return state;
}
}  // namespace

int Screen::width() { return State().width; }
int Screen::height() { return State().height; }
float Screen::dpi() { return State().dpi; }

void Screen::SetResolution(int width, int height) {
  // One bad dimension refuses both: SetResolution(800, 0) leaves the width unchanged too.
  if (width <= 0 || height <= 0) return;
  State().width = width;
  State().height = height;
}

// NaN fails the comparison as well and is stored as 0.
void Screen::SetDpi(float dpi) { State().dpi = dpi > 0.0f ? dpi : 0.0f; }

}  // namespace engine
