/*
 * Evaluates a smooth curve through keyed values: Interpolate picks the segment, Tangent derives a
 * slope at both its keys from neighbouring secants, and Hermite blends them. Keys must rise
 * strictly, as their differences are divisors. SmoothMin stands apart and blends two values.
 */
#include "app/ik/ProfileCurves.h"

#include "app/foundation/Errors.h"

namespace appweave {

float ProfileCurves::Secant(std::span<const float> keys, std::span<const float> values, int32_t index) {
  const auto i = static_cast<size_t>(index);
  return (values[i + 1] - values[i]) / (keys[i + 1] - keys[i]);
}

float ProfileCurves::Tangent(std::span<const float> keys, std::span<const float> values, int32_t index) {
  const auto n = static_cast<int32_t>(keys.size());
  if (index <= 0) return Secant(keys, values, 0);
  if (index >= n - 1) return Secant(keys, values, n - 2);
  const float a = Secant(keys, values, index - 1);
  const float b = Secant(keys, values, index);
  // Secants of opposite sign mark a peak or dip, where a flat tangent prevents overshoot; a zero
  // secant also stops here, before the divisions below.
  if (a * b <= 0.0f) return 0.0f;
  // The harmonic mean leans to the flatter side: secants 1 and 3 give 1.5, not 2.
  return 2.0f / (1.0f / a + 1.0f / b);
}

float ProfileCurves::Hermite(float v0, float v1, float m0, float m1, float h, float t) {
  const float t2 = t * t;
  const float t3 = t2 * t;
  return (2.0f * t3 - 3.0f * t2 + 1.0f) * v0 + (t3 - 2.0f * t2 + t) * h * m0 + (3.0f * t2 - 2.0f * t3) * v1 +
         (t3 - t2) * h * m1;
}

// The derivative is by t; divide by h for the slope in x.
float ProfileCurves::HermiteDerivative(float v0, float v1, float m0, float m1, float h, float t) {
  const float t2 = t * t;
  return (6.0f * t2 - 6.0f * t) * v0 + (3.0f * t2 - 4.0f * t + 1.0f) * h * m0 + (6.0f * t - 6.0f * t2) * v1 +
         (3.0f * t2 - 2.0f * t) * h * m1;
}

float ProfileCurves::Interpolate(std::span<const float> keys, std::span<const float> values, float x) {
  const auto n = static_cast<int32_t>(keys.size());
  if (n < 2 || values.size() < keys.size()) throw IndexError("profile curve: it needs two keys and a value per key");
  int32_t b = 0;
  // Inner keys alone are tested, so an x outside the range extends the first or last segment's
  // cubic.
  for (int32_t i = 1; i <= n - 2; ++i) {
    if (x >= keys[static_cast<size_t>(i)]) b = i;
  }
  const auto i = static_cast<size_t>(b);
  const float h = keys[i + 1] - keys[i];
  const float t = (x - keys[i]) / h;
  return Hermite(values[i], values[i + 1], Tangent(keys, values, b), Tangent(keys, values, b + 1), h, t);
}

// Once a and b differ by width or more this is the plain minimum. Nearer, it dips below: a = b = 1
// with width 0.4 gives 0.9. width must not be zero.
float ProfileCurves::SmoothMin(float a, float b, float width) {
  float f = (b - a) * 0.5f / width + 0.5f;
  f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
  return b + (a - b) * f - width * f * (1.0f - f);
}

}  // namespace appweave
