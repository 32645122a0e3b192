#pragma once
// Look of an immediate-mode GUI control: a name, per-state text colours and the text alignment.
// Plain value type; copying a style copies all of it.

#include <string>

#include "platform/engine/gui/TextAnchor.h"
#include "platform/engine/math/Color.h"

namespace engine {

// Look of a control in one state (normal, hover, ...).
struct GUIStyleState {
  Color textColor = Color::black;
};

struct GUIStyle {
  std::string name;
  GUIStyleState normal;
  GUIStyleState hover;
  GUIStyleState active;
  TextAnchor alignment = TextAnchor::UpperLeft;
  float fixedWidth = 0.0f;   // 0: sized by the layout
  float fixedHeight = 0.0f;  // 0: sized by the layout

  GUIStyle() = default;
  explicit GUIStyle(std::string styleName) : name(std::move(styleName)) {}
};

}  // namespace engine
