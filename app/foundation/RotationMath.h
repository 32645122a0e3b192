// `RotationMath`: quaternion arithmetic — axes of a rotation, normalisation, logarithm and
// exponential maps, swing-twist decomposition and mirroring. Pure functions, float32.
//
// Quaternions are (x, y, z, w); a * b applies b first. A rotation vector is a Vector3 whose
// direction is the axis and whose length is the angle in radians.
#pragma once

#include <utility>

#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave::RotationMath {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

// q * right, q * up, q * forward.
Vector3 Right(Quaternion q);
Vector3 Up(Quaternion q);
Vector3 Forward(Quaternion q);
// ExtractRotation(M) * q, and inverse(ExtractRotation(M)) * q.
Quaternion ApplyMatrixRotation(Quaternion q, const Matrix4x4& m);
Quaternion RemoveMatrixRotation(Quaternion q, const Matrix4x4& m);
// Starting from m = q and testing the axis against right, up and forward (direction equality):
// right negates m.x and m.w, up m.y and m.w, forward m.z and m.w. Returns Slerp(q, m, 1), so the
// result may be -m (the same rotation on the short arc from q).
Quaternion MirrorByAxis(Quaternion q, Vector3 axis);
// q / |q| with no guard: a zero quaternion gives NaN components.
Quaternion Normalize(Quaternion q);
// sqrt(x² + y² + z² + w²).
float Magnitude(Quaternion q);
// The engine's Quaternion::Inverse.
Quaternion Inverse(Quaternion q);
// With q' = q / |q|, s = |q'| (all four components) and θ = atan2(s, w'): the vector
// (|x' θ / s|, |y' θ / s|, |z' θ / s|). Component signs are not kept.
Vector3 Log(Quaternion q);
// θ = |v|: (v sin θ / θ, cos θ), sine and cosine in double precision. No guard: the zero vector
// gives NaN components.
Quaternion Exp(Vector3 v);
// (swing, twist) with twist = normalise((dot(q.xyz, a) a, q.w)) (no guard) and
// swing = q * inverse(twist). Precondition: a has unit length.
std::pair<Quaternion, Quaternion> DecomposeSwingTwist(Quaternion q, Vector3 a);

}  // namespace appweave::RotationMath
