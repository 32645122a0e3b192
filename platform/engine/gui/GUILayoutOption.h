#pragma once
// A sizing request passed to an automatically laid-out control.

namespace engine {

struct GUILayoutOption {
  enum class Kind { FixedWidth, FixedHeight, MinWidth, MinHeight };
  Kind kind = Kind::FixedWidth;
  float value = 0.0f;
};

}  // namespace engine
