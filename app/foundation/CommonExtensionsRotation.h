// Angle, spline and rotation members of `CommonExtensions`: Euler angles, position splines
// (Catmull-Rom and Hermite), rotation vectors, a rotation spline in the tangent space of the
// rotation group and a swing-twist split. Pure functions, float32; angles in degrees unless named.
#pragma once

#include <cstdint>

#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave::CommonExtensions {

using engine::Quaternion;
using engine::Vector3;

// Four neighbour indices and the local parameter of a spline over `count` points.
struct SplineIndices {
  int32_t i0 = 0;
  int32_t i1 = 0;
  int32_t i2 = 0;
  int32_t i3 = 0;
  float t = 0.0f;
};

// Euler angles in degrees (about x, y, z). The y term is clamped to [-1, 1] before the arcsine;
// when cos(y) <= 1e-6 (gimbal lock) the z angle is 0 and the x angle takes the whole turn.
// q is not normalised.
Vector3 ToEulerDegrees(Quaternion q);
// The same three formulas without the clamp and the gimbal branch: an arcsine argument outside
// [-1, 1] gives NaN.
Vector3 ToEulerDegreesUnclamped(Quaternion q);
// s = count · t, i = floor(s): (i - 1, i, i + 1, i + 2, s - i), each index clamped to
// [0, count - 1] with the lower bound tested first (count 0 gives -1 for the three upper ones).
// A NaN parameter counts as i = 0 and an infinite one saturates, so every index stays in range.
SplineIndices SplineSegment(int32_t count, float t);
// Uniform Catmull-Rom point between p1 (t = 0) and p2 (t = 1).
Vector3 CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t);
// Cubic Hermite point from p0 (t = 0) to p1 (t = 1) with tangents m0 and m1.
Vector3 Hermite(Vector3 p0, Vector3 p1, Vector3 m0, Vector3 m1, float t);
// q when q.w >= 0, otherwise -q (a NaN w also negates).
Quaternion PositiveHemisphere(Quaternion q);
// Rotation vector (axis times angle in radians) of q after a guarded normalisation; for an
// angle so small that sqrt(1 - w²) < 0.001 the vector is 2 (x, y, z). The hemisphere is kept.
// w is clamped to [-1, 1] so a unit quaternion rounded slightly past 1 gives no NaN.
Vector3 RotationToVector(Quaternion q);
// Inverse of RotationToVector: θ = |v|; identity below 0.001, else (v / θ · sin(θ/2), cos(θ/2)).
Quaternion VectorToRotation(Vector3 v);
// Rotation spline segment from q0 (t = 0) to q1 (t = 1) with rotation-vector tangents m0, m1;
// the offset is applied on the left, in the world frame of q0.
Quaternion RotationHermite(Quaternion q0, Quaternion q1, Vector3 m0, Vector3 m1, float t);
// Catmull-Rom spline of rotations between q1 (t = 0) and q2 (t = 1, or its negation); relative
// rotations of neighbours are taken the short way round.
Quaternion RotationCatmullRom(Quaternion q0, Quaternion q1, Quaternion q2, Quaternion q3, float t);
// Same as RotationCatmullRom.
Quaternion RotationSpline(Quaternion q0, Quaternion q1, Quaternion q2, Quaternion q3, float t);
// Splits q into a twist about `axis` and the remaining swing, with q = swing * twist. A rotation
// axis perpendicular to `axis` (or a zero axis) gives twist = identity and swing = q.
void SplitSwingTwist(Quaternion q, Vector3 axis, Quaternion& swing, Quaternion& twist);

}  // namespace appweave::CommonExtensions
