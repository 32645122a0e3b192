// `ProfileCurves`: the one-dimensional curves of the torso and head profile: a monotone cubic
// interpolation through keyed values (a Hermite curve with harmonic-mean tangents, so a segment
// never overshoots its end values), and the smooth minimum that blends the torso and head
// distances. Pure functions, any thread.
#pragma once

#include <cstdint>
#include <span>

namespace appweave {

class ProfileCurves {
 public:
  ProfileCurves() = delete;

  // The curve through (keys[i], values[i]) at x: segment b = the largest i in [1, n - 2] with
  // x >= keys[i] (0 if none), t = (x - keys[b]) / (keys[b + 1] - keys[b]) not clamped, so x outside
  // the keys extrapolates the end segment's cubic. keys increase strictly. Throws IndexError for
  // fewer than two keys or fewer values than keys.
  static float Interpolate(std::span<const float> keys, std::span<const float> values, float x);
  // The slope at key i: the end segment's secant at either end, inside 0 when the neighbouring
  // secants differ in sign (or one is 0), else their harmonic mean.
  static float Tangent(std::span<const float> keys, std::span<const float> values, int32_t index);
  // (values[i + 1] - values[i]) / (keys[i + 1] - keys[i]).
  static float Secant(std::span<const float> keys, std::span<const float> values, int32_t index);
  // The cubic Hermite value at t of the segment from v0 to v1 with slopes m0, m1 over a length h.
  static float Hermite(float v0, float v1, float m0, float m1, float h, float t);
  // Its derivative with respect to t.
  static float HermiteDerivative(float v0, float v1, float m0, float m1, float h, float t);

  // A soft minimum of a and b over the width w: b + (a - b) f - w f (1 - f) with
  // f = clamp((b - a) / (2 w) + 0.5, 0, 1). (Not the field union's smooth minimum, which blends
  // differently.)
  static float SmoothMin(float a, float b, float width);
};

}  // namespace appweave
