/*
 * Turns positions into deformation weights: Azimuth supplies the direction value that
 * AngularWeight blends over, while CentreRemap and GaussianWindow both work on a coordinate in
 * [-1, 1].
 */
#include "app/ik/FieldShaping.h"

#include <cmath>

#include "platform/engine/math/Mathf.h"

namespace appweave::FieldShaping {

float Azimuth(engine::Vector3 local) { return std::fabs(std::atan2(local.x, local.z)) / engine::Mathf::PI; }

engine::Vector3 HorizontalDirection(engine::Vector3 point, engine::Vector3 centre) {
  return engine::Vector3::Normalize(engine::Vector3(point.x - centre.x, 0.0f, point.z - centre.z));
}

float AngularWeight(float front, float side, float back, float azimuth) {
  if (azimuth < 0.5f) return front + (side - front) * std::fmin(1.0f, 2.0f * azimuth);
  return side + (back - side) * engine::Mathf::Clamp01(2.0f * (azimuth - 0.5f));
}

float GaussianWindow(float x, float amplitude, float sharpness) {
  if (std::fabs(x) >= 1.0f) return 0.0f;
  // Subtracting the edge value makes the window reach 0 at |x| = 1 without a jump. Sharpness 0
  // makes it 1 and the height 0.
  const float floor = std::exp(-sharpness);
  const float height = 1.0f - floor;
  if (height == 0.0f) return 0.0f;
  return (std::exp(-sharpness * x * x) - floor) * amplitude / height;
}

float CentreRemap(float m, float centre) {
  const float o = 2.0f * centre - 1.0f;
  if (std::fabs(o) >= 0.9995f) return m;
  // With centre 0.75, o = 0.5: m = -0.25 maps to 0.75 / 1.5 - 1 = -0.5, and m = 0.5 maps to 0.
  if (m < o) return (m + 1.0f) / (o + 1.0f) - 1.0f;
  return (m - o) / (1.0f - o);
}

}  // namespace appweave::FieldShaping
