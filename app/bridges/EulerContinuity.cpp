/*
 * Chooses, among equivalent Euler triples, the one closest to the previous sample. Nearest builds
 * both solutions, moves each angle by whole turns through DeltaAngle, then compares squared
 * distances. The caller must pass the middle axis that matches its rotation order.
 */
#include "app/bridges/EulerContinuity.h"

#include <algorithm>
#include <cmath>

namespace appweave::EulerContinuity {

using engine::Vector3;

float DeltaAngle(float a, float b) {
  // Wraps the difference into one turn: from 350 to 10 it is -340, floor gives -1, and the result
  // is 20. From 10 to 350 it is 340, returned as -20.
  float t = (b - a) - std::floor((b - a) / 360.0f) * 360.0f;
  t = std::clamp(t, 0.0f, 360.0f);
  return t > 180.0f ? t - 360.0f : t;
}

Vector3 Nearest(Vector3 e, Vector3 previous, int middleAxis) {
  Vector3 alternative = e + Vector3(180.0f, 180.0f, 180.0f);
  alternative[middleAxis] = 180.0f - e[middleAxis];
  // Rebuilds each angle as previous plus the short way: previous 170 and angle -175 give 185.
  const auto follow = [previous](Vector3 v) {
    return Vector3(previous.x + DeltaAngle(previous.x, v.x), previous.y + DeltaAngle(previous.y, v.y),
                   previous.z + DeltaAngle(previous.z, v.z));
  };
  const Vector3 a = follow(e);
  const Vector3 b = follow(alternative);
  return (a - previous).sqrMagnitude() <= (b - previous).sqrMagnitude() ? a : b;
}

}  // namespace appweave::EulerContinuity
