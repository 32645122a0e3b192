// `VectorMath`: point and direction transforms by matrices and rotations, statistics over vector
// arrays, clamping, rounding and component edits. Pure functions over the engine's value types;
// float32 arithmetic throughout unless noted.
//
// R(M) below is MatrixUtil::ExtractRotation(M). Normalisation gives zero at a length of 1e-5 or
// less; a direction equals a reference axis when the squared distance is below 1e-10.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/math/Vector3Int.h"

namespace appweave::VectorMath {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

// --- single transforms ---------------------------------------------------------------------------

// M.MultiplyPoint3x4(v): affine, ignores the bottom row.
Vector3 TransformPoint(Vector3 v, const Matrix4x4& m);
// inverse(M).MultiplyPoint3x4(v).
Vector3 InverseTransformPoint(Vector3 v, const Matrix4x4& m);
// R(M) * v.
Vector3 RotateByMatrix(Vector3 v, const Matrix4x4& m);
// q * v.
Vector3 Rotate(Vector3 v, Quaternion q);
// inverse(R(M)) * v.
Vector3 InverseRotateByMatrix(Vector3 v, const Matrix4x4& m);
// inverse(q) * v.
Vector3 InverseRotate(Vector3 v, Quaternion q);
// A point given in A's space re-expressed through B: B.MultiplyPoint3x4(inverse(A) * v).
Vector3 TransferPoint(Vector3 v, const Matrix4x4& a, const Matrix4x4& b);
// R(B) * (inverse(R(A)) * v).
Vector3 TransferDirection(Vector3 v, const Matrix4x4& a, const Matrix4x4& b);
// Projective transform: M.MultiplyPoint3x4(v) / (m30 x + m31 y + m32 z + m33), no guard.
Vector3 MultiplyPoint(Vector3 v, const Matrix4x4& m);
Vector3 InverseMultiplyPoint(Vector3 v, const Matrix4x4& m);
// Upper 3x3 times v.
Vector3 MultiplyVector(Vector3 v, const Matrix4x4& m);
Vector3 InverseMultiplyVector(Vector3 v, const Matrix4x4& m);

// --- array transforms: the single form applied to every element in index order. With inPlace set
// the results overwrite `points`; otherwise `points` is untouched. Returns the results. -----------

std::vector<Vector3> TransformPoints(std::vector<Vector3>& points, bool inPlace,
                                     const Matrix4x4& m);
std::vector<Vector3> InverseTransformPoints(std::vector<Vector3>& points, bool inPlace,
                                            const Matrix4x4& m);
std::vector<Vector3> RotateByMatrixAll(std::vector<Vector3>& points, bool inPlace,
                                       const Matrix4x4& m);
std::vector<Vector3> InverseRotateByMatrixAll(std::vector<Vector3>& points, bool inPlace,
                                              const Matrix4x4& m);
std::vector<Vector3> TransferPoints(std::vector<Vector3>& points, bool inPlace,
                                    const Matrix4x4& a, const Matrix4x4& b);
std::vector<Vector3> TransferDirections(std::vector<Vector3>& points, bool inPlace,
                                        const Matrix4x4& a, const Matrix4x4& b);

// --- curves and angles ---------------------------------------------------------------------------

// Uniform Catmull-Rom point between p1 (t = 0) and p2 (t = 1).
Vector3 CatmullRom(float t, Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3);
// AngleAxis(angleDeg, axis) * (p - pivot) + pivot.
Vector3 RotateAround(Vector3 p, Vector3 pivot, float angleDeg, Vector3 axis);
// atan2(dot(cross(a, b), n), dot(a, b)) in degrees; inputs need not be normalised.
float SignedAngle(Vector3 a, Vector3 b, Vector3 n);

// --- component edits -----------------------------------------------------------------------------

// v with component axis (0 x, 1 y, 2 z) negated; any other index returns v.
Vector3 MirrorByIndex(int32_t axis, Vector3 v);
// x, y or z negated when axis equals right, up or forward; any other axis returns v.
Vector3 MirrorByAxis(Vector3 v, Vector3 axis);
// v with component axis set to 0; any other index returns v.
Vector3 FlattenByIndex(int32_t axis, Vector3 v);
Vector3 FlattenX(Vector3 v);
Vector3 FlattenY(Vector3 v);
Vector3 FlattenZ(Vector3 v);
Vector3 WithX(Vector3 v, float value);
Vector3 WithY(Vector3 v, float value);
Vector3 WithZ(Vector3 v, float value);
Vector2 WithY2D(Vector2 v, float value);
// (|x|, |y|, |z|) and (-|x|, -|y|, -|z|): sign bits cleared / set.
Vector3 Abs(Vector3 v);
Vector3 NegativeAbs(Vector3 v);

// --- clamping ------------------------------------------------------------------------------------

// (x, y) shortened to length r when longer; z kept.
Vector3 ClampXY(Vector3 v, float r);
// (x, y) kept within distance r of (c.x, c.y); z kept.
Vector3 ClampXYAround(Vector3 v, float r, Vector3 c);
// (x, z) shortened to length r when longer; y kept.
Vector3 ClampXZ(Vector3 v, float r);
// (x, z) kept within distance r of (c.x, c.z); y kept.
Vector3 ClampXZAround(Vector3 v, float r, Vector3 c);
// Longer than max: normalised v · max; else shorter than min: normalised v · min; else v.
Vector3 ClampMagnitudeRange(Vector3 v, float min, float max);
// (x / l, y, z / l) with l = |(x, z)|; (0, y, 0) when l <= 1e-5.
Vector3 NormalizeXZ(Vector3 v);

// --- scalars and conversions ---------------------------------------------------------------------

float Hypot(float a, float b);
// (x + y) + z, and that sum / 3.
float ComponentSum(Vector3 v);
float ComponentMean(Vector3 v);
// (a + b) · 0.5.
float Mean2(float a, float b);
// Each component rounded to the nearest integer in double precision, halves to even; values
// beyond the int32 range saturate and NaN gives 0.
engine::Vector3Int RoundToInt(Vector3 v);
std::vector<float> ToArray(Vector3 v);
std::vector<float> Xs(const std::vector<Vector3>& v);
std::vector<float> Ys(const std::vector<Vector3>& v);
std::vector<float> Zs(const std::vector<Vector3>& v);
std::vector<float> Magnitudes(const std::vector<Vector3>& v);

// --- array statistics (an empty array gives zero, one element gives it) ---------------------------

// Element of greatest length, the first on ties.
Vector3 Longest(const std::vector<Vector3>& v);
// Component-wise maximum / minimum.
Vector3 Max(const std::vector<Vector3>& v);
Vector3 Min(const std::vector<Vector3>& v);
// Sum from zero in index order.
Vector3 Sum(const std::vector<Vector3>& v);
// Sum / count (two elements: their sum · 0.5).
Vector3 Mean(const std::vector<Vector3>& v);
// Σ w v / Σ w. Weights of another length, or a total of exactly 0: one information-level log
// line and zero.
Vector3 WeightedMean(const std::vector<Vector3>& v, const std::vector<float>& weights);
// Gaussian-weighted mean: centre e = (n - 1) / 2, width f = (e / 2)², weight exp(-(i - e)² / f)
// raised to exponent unless it is exactly 1; with a mask only entries marked true count.
// Precondition: a mask, when given, has at least n entries (IndexError otherwise).
Vector3 GaussianMean(const std::vector<Vector3>& v, const std::vector<bool>* mask,
                     float exponent);

}  // namespace appweave::VectorMath
