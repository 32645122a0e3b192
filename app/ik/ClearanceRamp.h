// `ClearanceRamp`: the cubic ramp of the arm clearance remap: from 0 with zero slope at u = 0 to
// height at u = width, arriving with a given slope, so that it joins the linear part of the remap
// smoothly. With x = clamp(u, 0, width) / width:
//   Value = height (3x^2 - 2x^3) + slope * width (x^3 - x^2).
// Value and Slope log an error (rate-limited, shared by all callers) and give 0 for a width that
// is not positive. Thread-safe.
#pragma once

namespace appweave {

class ClearanceRamp {
 public:
  ClearanceRamp() = delete;

  static float Value(float u, float width, float height, float slope);
  // dValue / du.
  static float Slope(float u, float width, float height, float slope);
  // Whether the ramp is monotone: with the secant s = height / width, s > 0 needs slope in [0, 3s],
  // s < 0 needs slope in [3s, 0], s = 0 needs slope approximately 0. False for width <= 0.
  static bool IsMonotone(float width, float height, float slope);
  // slope clamped into the monotone range; 0 for width <= 0, s = 0 or a slope against the secant.
  static float LimitSlope(float width, float height, float slope);

  // The ramp's formula without the width check (width > 0 required): the remap's inline form.
  static float Evaluate(float u, float width, float height, float slope);
};

}  // namespace appweave
