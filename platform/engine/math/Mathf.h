#pragma once
// Scalar math helpers with the engine's float32 semantics.
//
// All functions are pure and thread-safe. Angles are in degrees unless a name says radians
// (Sin, Cos, Tan, Asin, Acos, Atan, Atan2 work in radians). Rounding follows the engine: halves go
// to the even neighbour, in the default floating-point rounding mode.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <span>

namespace engine {

struct Mathf {
  static constexpr float PI = 3.14159274f;
  static constexpr float Infinity = std::numeric_limits<float>::infinity();
  static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();
  // Degrees to radians and back, the exact float factors the engine uses.
  static constexpr float Deg2Rad = 0.017453292f;
  static constexpr float Rad2Deg = 57.29578f;
  // The smallest positive (denormal) float, 1.401298e-45.
  static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();

  static float Sin(float radians) { return std::sin(radians); }
  static float Cos(float radians) { return std::cos(radians); }
  static float Tan(float radians) { return std::tan(radians); }
  static float Asin(float f) { return std::asin(f); }
  static float Acos(float f) { return std::acos(f); }
  static float Atan(float f) { return std::atan(f); }
  static float Atan2(float y, float x) { return std::atan2(y, x); }
  static float Sqrt(float f) { return std::sqrt(f); }
  static float Abs(float f) { return std::fabs(f); }
  static int Abs(int value) { return value < 0 ? -value : value; }
  static float Pow(float f, float p) { return std::pow(f, p); }
  static float Exp(float power) { return std::exp(power); }
  static float Log(float f) { return std::log(f); }
  static float Log(float f, float base) { return std::log(f) / std::log(base); }
  static float Log10(float f) { return std::log10(f); }

  static constexpr float Min(float a, float b) { return a < b ? a : b; }
  static constexpr int Min(int a, int b) { return a < b ? a : b; }
  static constexpr float Max(float a, float b) { return a > b ? a : b; }
  static constexpr int Max(int a, int b) { return a > b ? a : b; }
  // Smallest / largest of the values; an empty list gives 0.
  static float Min(std::initializer_list<float> values) { return Min(std::span(values.begin(), values.size())); }
  static float Max(std::initializer_list<float> values) { return Max(std::span(values.begin(), values.size())); }
  static float Min(std::span<const float> values);
  static float Max(std::span<const float> values);
  static int Min(std::span<const int> values);
  static int Max(std::span<const int> values);

  // 1 for zero and positive values, -1 for negative ones.
  static constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

  static constexpr float Clamp(float value, float min, float max) {
    return value < min ? min : (value > max ? max : value);
  }
  static constexpr int Clamp(int value, int min, int max) {
    return value < min ? min : (value > max ? max : value);
  }
  static constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

  // Rounding. Round/RoundToInt send halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
  // The ...ToInt forms give int's minimum for NaN and for results outside int's range (what the
  // engine's float-to-int conversion gives there), never an undefined conversion.
  static float Floor(float f) { return std::floor(f); }
  static float Ceil(float f) { return std::ceil(f); }
  static float Round(float f) { return std::nearbyint(f); }
  static int FloorToInt(float f) { return WholeToInt(std::floor(f)); }
  static int CeilToInt(float f) { return WholeToInt(std::ceil(f)); }
  static int RoundToInt(float f) { return WholeToInt(std::nearbyint(f)); }

  // Interpolation. Lerp clamps t to [0, 1]; LerpUnclamped does not.
  static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
  static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
  // Lerp between angles in degrees along the shorter way round.
  static float LerpAngle(float a, float b, float t);
  // Where value lies between a and b, clamped to [0, 1]; 0 when a == b.
  static float InverseLerp(float a, float b, float value);
  // Hermite ease between from and to with t clamped to [0, 1].
  static float SmoothStep(float from, float to, float t);

  // Moves current toward target by at most maxDelta (a negative maxDelta moves away).
  static float MoveTowards(float current, float target, float maxDelta);
  // As MoveTowards for angles in degrees, wrapping at 360.
  static float MoveTowardsAngle(float current, float target, float maxDelta);
  // Shortest signed difference target - current in degrees, in (-180, 180].
  static float DeltaAngle(float current, float target);
  // t wrapped into [0, length].
  static float Repeat(float t, float length);
  // t bounced back and forth in [0, length].
  static float PingPong(float t, float length);

  // Critically damped spring toward target (Game Programming Gems 4, ch. 1.10). currentVelocity
  // is the caller's state across frames; smoothTime and deltaTime are seconds; maxSpeed caps the
  // change in units per second. deltaTime is explicit because the math module has no clock.
  // Once the target is reached the velocity is 0 (also for deltaTime 0, which leaves current as is).
  static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                          float maxSpeed, float deltaTime);
  static float SmoothDampAngle(float current, float target, float& currentVelocity,
                               float smoothTime, float maxSpeed, float deltaTime);

  // True when a and b are equal within a relative 1e-6 or an absolute 8 * Epsilon.
  static bool Approximately(float a, float b) {
    return std::fabs(b - a) < Max(1e-6f * Max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
  }

  static constexpr bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }
  // Smallest power of two >= value (0 for value <= 0); value must be at most 2^30.
  static int NextPowerOfTwo(int value);
  // Power of two nearest to value (0 for value <= 0).
  static int ClosestPowerOfTwo(int value);

  // sRGB transfer functions on a colour channel in [0, 1].
  static float GammaToLinearSpace(float value);
  static float LinearToGammaSpace(float value);

 private:
  // A whole float as int; int's minimum when NaN or out of range.
  static int WholeToInt(float whole) {
    // 2^31 is exact in float; every whole float in [-2^31, 2^31) fits in int.
    if (!(whole >= -2147483648.0f && whole < 2147483648.0f)) {
      return std::numeric_limits<int>::min();
    }
    return static_cast<int>(whole);
  }
};

}  // namespace engine
