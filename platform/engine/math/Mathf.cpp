/*
 * Implements the scalar functions too long for the header: minima and maxima over spans, angle
 * wrapping, easing, damped motion, powers of two and the sRGB curves. The angle functions reduce
 * to linear ones: Repeat wraps a difference into one turn, DeltaAngle picks the shorter direction,
 * and the linear function does the rest. Nothing is stored here; the damping functions keep their
 * state in the velocity the caller passes by reference.
 */
#include "platform/engine/math/Mathf.h"

namespace engine {

float Mathf::Min(std::span<const float> values) {
  if (values.empty()) return 0.0f;
  float m = values[0];
  // A NaN after the first element loses every comparison and is skipped, but a NaN in the first
  // element stays the result.
  for (float v : values.subspan(1)) m = v < m ? v : m;
  return m;
}

float Mathf::Max(std::span<const float> values) {
  if (values.empty()) return 0.0f;
  float m = values[0];
  for (float v : values.subspan(1)) m = v > m ? v : m;
  return m;
}

int Mathf::Min(std::span<const int> values) {
  if (values.empty()) return 0;
  int m = values[0];
  for (int v : values.subspan(1)) m = v < m ? v : m;
  return m;
}

int Mathf::Max(std::span<const int> values) {
  if (values.empty()) return 0;
  int m = values[0];
  for (int v : values.subspan(1)) m = v > m ? v : m;
  return m;
}

float Mathf::LerpAngle(float a, float b, float t) {
  // From 350 to 10 the raw difference -340 wraps to 20, so t = 1 gives 370: the result is not
  // wrapped back.
  float delta = Repeat(b - a, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  return a + delta * Clamp01(t);
}

float Mathf::InverseLerp(float a, float b, float value) {
  if (a == b) return 0.0f;
  return Clamp01((value - a) / (b - a));
}

float Mathf::SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  // This is 3t^2 - 2t^3, flat at both ends; t = 0.25 becomes 0.15625.
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}

float Mathf::MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
  const float delta = DeltaAngle(current, target);
  // Returns target as given, not current + delta: 350 towards 10 gives 10 with maxDelta 30, but
  // 355 with maxDelta 5.
  if (-maxDelta < delta && delta < maxDelta) return target;
  return MoveTowards(current, current + delta, maxDelta);
}

float Mathf::DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}

float Mathf::Repeat(float t, float length) {
  // floor makes negative t wrap upwards (-30 with length 360 gives 330). The clamp absorbs
  // rounding error, so length itself can be returned.
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float Mathf::PingPong(float t, float length) {
  // With length 3, t = 4 lies 1 past the peak and gives 2.
  t = Repeat(t, length * 2.0f);
  return length - std::fabs(t - length);
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                        float maxSpeed, float deltaTime) {
  // Critically damped spring; exp(-x) is approximated by the Pade-like polynomial of the article,
  // which stays stable for large steps.
  smoothTime = Max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float originalTarget = target;
  const float maxChange = maxSpeed * smoothTime;
  const float change = Clamp(current - target, -maxChange, maxChange);
  target = current - change;
  const float temp = (currentVelocity + omega * change) * deltaTime;
  currentVelocity = (currentVelocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  // Never overshoot the real target.
  if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
    output = originalTarget;
    // The textbook form divides (output - target), which is 0 here, by deltaTime: 0 for every
    // deltaTime except 0, where it would leave NaN in the caller's velocity for good.
    currentVelocity = 0.0f;
  }
  return output;
}

float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                             float maxSpeed, float deltaTime) {
  target = current + DeltaAngle(current, target);
  return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

int Mathf::NextPowerOfTwo(int value) {
  if (value <= 0) return 0;
  // Subtracting 1 first keeps exact powers unchanged: 8 becomes 7, fills to 7 and returns 8, while
  // 9 becomes 8, fills to 15 and returns 16.
  unsigned v = static_cast<unsigned>(value) - 1u;
  v |= v >> 1; v |= v >> 2; v |= v >> 4; v |= v >> 8; v |= v >> 16;
  return static_cast<int>(v + 1u);
}

int Mathf::ClosestPowerOfTwo(int value) {
  if (value <= 0) return 0;
  const int next = NextPowerOfTwo(value);
  if (next <= 0) return 1 << 30;  // beyond 2^30 the next power does not fit in int
  const int prev = next >> 1;
  // A tie goes up: 6 is 2 away from both 4 and 8 and gives 8.
  return (value - prev) < (next - value) ? prev : next;
}

float Mathf::GammaToLinearSpace(float value) {
  if (value <= 0.04045f) return value / 12.92f;
  if (value < 1.0f) return std::pow((value + 0.055f) / 1.055f, 2.4f);
  return std::pow(value, 2.2f);
}

float Mathf::LinearToGammaSpace(float value) {
  // Negative input becomes 0 here, whereas GammaToLinearSpace keeps its sign through the linear
  // segment.
  if (value <= 0.0f) return 0.0f;
  if (value <= 0.0031308f) return 12.92f * value;
  if (value < 1.0f) return 1.055f * std::pow(value, 0.4166667f) - 0.055f;
  return std::pow(value, 0.45454545f);
}

}  // namespace engine
