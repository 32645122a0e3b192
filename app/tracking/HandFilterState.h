// The smoothing state of one tracked hand value: first and last flags, a vector and two scalars,
// with the reset and the smooth step of the hand input's filters.
#pragma once

#include <algorithm>

#include "platform/engine/math/Vector3.h"

namespace appweave {

struct HandFilterState {
  bool First = false;
  bool Last = false;
  engine::Vector3 Value{0.0f, 0.0f, 0.0f};
  float ScalarA = 0.0f;
  float ScalarB = 0.0f;

  // Clears both flags and the vector; the two scalars stay.
  static void Reset(HandFilterState& state) {
    state.First = false;
    state.Last = false;
    state.Value = engine::Vector3(0.0f, 0.0f, 0.0f);
  }

  // t * t * (3 - 2 t) with t = (x - edge0) / (edge1 - edge0) clamped to [0, 1].
  static float SmoothStep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
  }
};

}  // namespace appweave
