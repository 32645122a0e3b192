/*
 * Evaluates one cubic Hermite segment and its derivative from the same four values, through basis
 * polynomials in t; at t = 0 and t = 1 the point is P0 and P1, the derivative T0 and T1.
 */
#include "app/ik/SpineCurve.h"

namespace appweave {

engine::Vector3 HermitePoint(float t, const HermiteSegment& s) {
  const float t2 = t * t;
  const float t3 = t2 * t;
  const float h00 = 2.0f * t3 - 3.0f * t2 + 1.0f;
  const float h10 = t3 - 2.0f * t2 + t;
  const float h01 = -2.0f * t3 + 3.0f * t2;
  const float h11 = t3 - t2;
  return s.P0 * h00 + s.T0 * h10 + s.P1 * h01 + s.T1 * h11;
}

engine::Vector3 HermiteTangent(float t, const HermiteSegment& s) {
  const float t2 = t * t;
  const float d00 = 6.0f * t2 - 6.0f * t;
  const float d10 = 3.0f * t2 - 4.0f * t + 1.0f;
  const float d01 = -6.0f * t2 + 6.0f * t;
  const float d11 = 3.0f * t2 - 2.0f * t;
  return s.P0 * d00 + s.T0 * d10 + s.P1 * d01 + s.T1 * d11;
}

}  // namespace appweave
