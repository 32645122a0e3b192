/*
 * Turns SDL's pointer positions and buttons into the engine's, without state: in a window 600
 * pixels high, y 100 becomes 500; WindowInput adds the button number to KeyCode::Mouse0.
 */
#include "platform/engine/display/PointerMapping.h"

#include <SDL_mouse.h>

namespace engine {

Vector3 PointerFromWindow(float x, float y, int windowHeight) {
  return Vector3(x, static_cast<float>(windowHeight) - y, 0.0f);
}

int MouseButtonFromSdl(int sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
  }
}

}  // namespace engine
