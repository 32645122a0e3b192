/*
 * Builds the four control points of a cubic Bezier curve from two end points with tangents, and
 * samples its position and direction.
 */
#include "app/solver_gen1/CubicBezierCurve.h"

#include "platform/engine/math/Mathf.h"

namespace appweave {

using engine::Vector3;

CubicBezierCurve::CubicBezierCurve(Vector3 p0, Vector3 t0, Vector3 p1, Vector3 t1, float s)
    : points{p0, p0 + t0 * (s / 3.0f), p1 - t1 * (s / 3.0f), p1} {}

void CubicBezierCurve::Evaluate(float t, Vector3& position, Vector3& tangent) const {
  t = engine::Mathf::Clamp01(t);
  const float u = 1.0f - t;
  position = u * u * u * points[0] + 3.0f * u * u * t * points[1] + 3.0f * u * t * t * points[2] +
             t * t * t * points[3];
  // The normalized first derivative; at t = 0 it reduces to 3 (P1 - P0), the direction of t0 * s.
  tangent = (-3.0f * u * u * points[0] + (3.0f * u * u - 6.0f * t * u) * points[1] +
             (6.0f * t * u - 3.0f * t * t) * points[2] + 3.0f * t * t * points[3])
                .normalized();
}

}  // namespace appweave
