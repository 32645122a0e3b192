#pragma once
// The window's pointer in the engine's terms: SDL reports positions in window pixels from the
// top-left corner and numbers its buttons 1 (left), 2 (middle), 3 (right), 4 and 5 (the side
// buttons); the engine's pointer is in pixels from the bottom-left corner (y up, as
// Input.mousePosition) and its buttons are 0 (left), 1 (right), 2 (middle), 3 and 4.

#include "platform/engine/math/Vector3.h"

namespace engine {

// The engine's pointer position for window pixel (x, y) of a window windowHeight pixels high:
// (x, windowHeight - y, 0), so that Panel::ScreenToPanel gives back (x, y) at scale 1. Pure.
Vector3 PointerFromWindow(float x, float y, int windowHeight);

// The engine's button number for an SDL button (1..5), -1 for any other. Pure.
int MouseButtonFromSdl(int sdlButton);

}  // namespace engine
