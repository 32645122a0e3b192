/*
 * Converts rotations between quaternions, Euler angles and rotation vectors, and evaluates
 * position and rotation splines. The rotation splines work on vectors: ShortDelta gives the
 * relative rotation, RotationToVector flattens it, a cubic blends the vectors and ExpHalf turns
 * the result back into a quaternion. RotationCatmullRom only derives tangents and leaves the
 * blending to RotationHermite. Rotation vectors are in radians, whereas the Euler results and the
 * swing-twist angles are in degrees. Nothing is stored between calls.
 */
#include "app/foundation/CommonExtensionsRotation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace appweave::CommonExtensions {
namespace {

constexpr float kRad2Deg = 57.29578f;

// The engine's float trigonometry evaluates in double and rounds once.
float Atan2(float y, float x) {
  return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}
float Asin(float v) { return static_cast<float>(std::asin(static_cast<double>(v))); }
float Acos(float v) { return static_cast<float>(std::acos(static_cast<double>(v))); }

// Rotation vector -> quaternion with single-precision sine and cosine; identity below 0.001 rad.
Quaternion ExpHalf(Vector3 v) {
  const float theta = v.magnitude();
  // Guards the division by theta below. Above the limit, a vector (0, 0, π/2) gives roughly (0, 0,
  // 0.7071, 0.7071), a quarter turn about z.
  if (theta < 0.001f) return Quaternion::identity;
  const float s = std::sin(theta * 0.5f);
  const Vector3 axis = v / theta;
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(theta * 0.5f)};
}

// b * inverse(a) taken to the positive hemisphere: the short way from a to b.
Quaternion ShortDelta(Quaternion a, Quaternion b) {
  // q and -q are the same rotation, but w >= 0 keeps the angle within 180 degrees. A 270 degree
  // turn about z, w = -0.7071, becomes 90 degrees about -z.
  return PositiveHemisphere(b * Quaternion::Inverse(a));
}

}  // namespace

Vector3 ToEulerDegrees(Quaternion q) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  const float s = 2.0f * x * z - 2.0f * w * y;
  // sc is the negated, clamped s, the sine of the y angle. For q = (0, 0.5, 0, 0.866), s is
  // -0.866, so sc is 0.866 and the y angle 60 degrees.
  const float sc = s > 1.0f ? -1.0f : (s < -1.0f ? 1.0f : -s);
  const float second = Asin(sc);
  const float c = std::sqrt(1.0f - sc * sc);
  float first;
  float third;
  // As c nears 0, both arguments of each arctangent below shrink towards 0 and their quotient
  // loses meaning, hence the separate formula.
  if (c > 1e-6f) {
    first = Atan2(2.0f * x * w + 2.0f * y * z, 1.0f - (2.0f * x * x + 2.0f * y * y));
    third = Atan2(2.0f * x * y + 2.0f * w * z, 1.0f - (2.0f * y * y + 2.0f * z * z));
  } else {
    first = Atan2(2.0f * x * w - 2.0f * y * z, 1.0f - (2.0f * x * x + 2.0f * z * z));
    third = 0.0f;
  }
  return Vector3{first, second, third} * kRad2Deg;
}

Vector3 ToEulerDegreesUnclamped(Quaternion q) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  return Vector3{Atan2(2.0f * (x * w + y * z), 1.0f - 2.0f * (x * x + y * y)),
                 Asin(2.0f * (y * w - x * z)),
                 Atan2(2.0f * (z * w + x * y), 1.0f - 2.0f * (y * y + z * z))} *
         kRad2Deg;
}

SplineIndices SplineSegment(int32_t count, float t) {
  const float s = static_cast<float>(count) * t;
  const float fl = std::floor(s);
  // A parameter made from a zero duration can be NaN or infinite: the segment index saturates
  // (NaN gives 0) instead of converting out of range, and the neighbours are formed in 64 bits so
  // that they cannot overflow before they are clamped.
  int64_t i = 0;
  // 2147483648.0f is 2^31, which a float holds exactly; INT32_MAX itself has no float
  // representation.
  if (fl >= 2147483648.0f) {
    i = INT32_MAX;
  } else if (fl < -2147483648.0f) {
    i = INT32_MIN;
  } else if (fl == fl) {
    i = static_cast<int32_t>(fl);
  }
  const int64_t last = int64_t{count} - 1;
  auto clampIndex = [last](int64_t k) {
    return static_cast<int32_t>(k < 0 ? 0 : (k > last ? last : k));
  };
  // Five points at t = 0.5 give s = 2.5, hence indices 1, 2, 3, 4 and local 0.5. At t = 1, s is 5
  // and all four indices clamp to 4. The local parameter is taken from the unclamped i.
  return {clampIndex(i - 1), clampIndex(i), clampIndex(i + 1), clampIndex(i + 2),
          s - static_cast<float>(i)};
}

Vector3 CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
  const float t2 = t * t;
  const float t3 = t2 * t;
  // Equivalent to a Hermite segment with tangents 0.5 * (p2 - p0) and 0.5 * (p3 - p1). Coordinates
  // 0, 1, 2, 3 at t = 0.5 give 1.5, since the square and cubic terms cancel.
  return p1 + 0.5f * (p2 - p0) * t + (p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3) * t2 +
         (-0.5f * p0 + 1.5f * p1 - 1.5f * p2 + 0.5f * p3) * t3;
}

Vector3 Hermite(Vector3 p0, Vector3 p1, Vector3 m0, Vector3 m1, float t) {
  const float t2 = t * t;
  const float t3 = t2 * t;
  // h00 and h01 sum to 1, so shifting both points shifts the result equally. At t = 0.5 the
  // weights are 0.5 and 0.5 for the points, 0.125 and -0.125 for the tangents.
  const float h00 = 2.0f * t3 - 3.0f * t2 + 1.0f;
  const float h01 = -2.0f * t3 + 3.0f * t2;
  const float h10 = t3 - 2.0f * t2 + t;
  const float h11 = t3 - t2;
  return p0 * h00 + p1 * h01 + m0 * h10 + m1 * h11;
}

Quaternion PositiveHemisphere(Quaternion q) {
  if (q.w >= 0.0f) return q;
  return {-q.x, -q.y, -q.z, -q.w};
}

Vector3 RotationToVector(Quaternion q) {
  const Quaternion n = Quaternion::Normalize(q);
  // A normalised w can round to just beyond ±1; clamp so acos and sqrt stay real.
  const float w = std::clamp(n.w, -1.0f, 1.0f);
  // theta is half the rotation angle, hence the doubling in the return: w = 0.7071 gives π/4 and a
  // vector of length π/2.
  const float theta = Acos(w);
  const float k = std::sqrt(std::max(0.0f, 1.0f - w * w));
  const Vector3 v{n.x, n.y, n.z};
  // Dividing by a tiny k would be unstable; near the identity the sine of the half angle is almost
  // the half angle itself, so doubling v suffices.
  if (k < 0.001f) return 2.0f * v;
  return v / k * (2.0f * theta);
}

Quaternion VectorToRotation(Vector3 v) { return ExpHalf(v); }

Quaternion RotationHermite(Quaternion q0, Quaternion q1, Vector3 m0, Vector3 m1, float t) {
  const Vector3 l = RotationToVector(ShortDelta(q0, q1));
  const float t2 = t * t;
  const float t3 = t2 * t;
  const float h10 = t3 - 2.0f * t2 + t;
  const float h01 = 3.0f * t2 - 2.0f * t3;
  const float h11 = t3 - t2;
  // Offsets are measured from q0, whose own vector is zero, so the h00 term drops out. At t = 0 v
  // is zero and q0 comes back; at t = 1 v equals l.
  const Vector3 v = h10 * m0 + h01 * l + h11 * m1;
  // The offset must stay on the left, because ShortDelta computed it as q1 * inverse(q0).
  return ExpHalf(v) * q0;
}

Quaternion RotationCatmullRom(Quaternion q0, Quaternion q1, Quaternion q2, Quaternion q3,
                              float t) {
  const Vector3 l0 = RotationToVector(ShortDelta(q0, q1));
  const Vector3 l1 = RotationToVector(ShortDelta(q1, q2));
  const Vector3 l2 = RotationToVector(ShortDelta(q2, q3));
  // Each tangent averages the steps on either side of its key: 10 and 30 degrees about one axis
  // give 20. The following segment starts with the same average this one ends with.
  return RotationHermite(q1, q2, 0.5f * (l0 + l1), 0.5f * (l1 + l2), t);
}

Quaternion RotationSpline(Quaternion q0, Quaternion q1, Quaternion q2, Quaternion q3, float t) {
  return RotationCatmullRom(q0, q1, q2, q3, t);
}

// q and axis are copies, so swing or twist may refer to the caller's own q.
void SplitSwingTwist(Quaternion q, Vector3 axis, Quaternion& swing, Quaternion& twist) {
  const Vector3 twistAxis = axis.normalized();
  float angle = 0.0f;
  Vector3 rotationAxis;
  q.ToAngleAxis(angle, rotationAxis);
  // Brings the angle to at most 180 degrees, so 270 becomes -90 and the projection below uses the
  // shorter turn.
  if (angle > 180.0f) angle -= 360.0f;
  const float d = Vector3::Dot(rotationAxis.normalized(), twistAxis);
  if (std::fabs(d) < 1e-6f) {
    twist = Quaternion::identity;
    swing = q;
    return;
  }
  // Scales the angle by the cosine between the two axes: 40 degrees about an axis 60 degrees away
  // leaves a twist of 20.
  const float k = d * angle;
  if (std::fabs(k) < 0.001f) {
    twist = Quaternion::AngleAxis(0.01f, twistAxis);
  } else {
    twist = Quaternion::Normalize(Quaternion::AngleAxis(k, twistAxis));
  }
  // Derived from the final twist, so swing * twist reproduces q whichever branch chose it.
  swing = q * Quaternion::Inverse(twist);
}

}  // namespace appweave::CommonExtensions
