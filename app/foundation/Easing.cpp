/*
 * Computes interpolation curves and small numeric results, each from its arguments alone.
 */
#include "app/foundation/Easing.h"

#include <cmath>
#include <limits>

namespace appweave {
namespace {
constexpr float kPi = 3.1415927f;
}  // namespace

float Easing::SineInOut(float t) {
  // A NaN fails both comparisons and passes through the clamp.
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  return 0.5f - 0.5f * std::cos(kPi * t);
}

float Easing::QuadIn(float t) { return t * t; }

float Easing::QuadOut(float t) { return 1.0f - (1.0f - t) * (1.0f - t); }

float Easing::CubicIn(float t) { return t * (t * t); }

float Easing::CubicOut(float t) { return 1.0f - std::pow(1.0f - t, 3.0f); }

// Over 0 to 1 it pulses twice, peaking at t = 0.25 and 0.75.
float Easing::AbsSinePulse(float t) { return std::fabs(std::sin((t * kPi) * 2.0f)); }

float Easing::InverseLerpUnclamped(float a, float b, float v) { return (v - a) / (b - a); }

std::int32_t Easing::Gcd(std::int32_t a, std::int32_t b) {
  while (b != 0) {
    // Truncating remainder; by -1 it is 0 (written out, since INT32_MIN % -1 overflows in C++).
    const std::int32_t remainder = b == -1 ? 0 : a % b;
    a = b;
    b = remainder;
  }
  if (a == std::numeric_limits<std::int32_t>::min()) return a;
  // A truncating remainder keeps the dividend's sign, so the loop can end on a negative: (12, -18)
  // goes through (-18, 12) and (12, -6) to (-6, 0), giving 6.
  return a < 0 ? -a : a;
}

QuadraticRoots Easing::SolveQuadratic(float a, float b, float c) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  if (a == 0.0f && b != 0.0f) {
    const float x = -c / b;
    return {true, x, x};
  }
  if (a == 0.0f) return {false, nan, nan};
  const float d = (-4.0f * a) * c + b * b;
  if (d < 0.0f) return {false, nan, nan};
  const float s = std::sqrt(d);
  // For 1, -3, 2 the discriminant is 1 and the roots are 2 and 1; a negative a puts the smaller
  // root first.
  return {true, (s - b) / (2.0f * a), (-b - s) / (2.0f * a)};
}

}  // namespace appweave
