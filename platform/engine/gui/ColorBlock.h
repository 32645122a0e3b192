#pragma once
// The colours a canvas UI control takes in its states, with a tint multiplier and the time a
// change of state fades over.

#include "platform/engine/math/Color.h"

namespace engine {

struct ColorBlock {
  Color normalColor = Color::white;
  Color highlightedColor = Color::white;
  Color pressedColor = Color::white;
  Color selectedColor = Color::white;
  Color disabledColor = Color::white;
  float colorMultiplier = 1.0f;
  float fadeDuration = 0.1f;  // seconds
};

}  // namespace engine
