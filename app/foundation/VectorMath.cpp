/*
 * Computes vector transforms, clamps, component edits and array statistics in free functions that
 * keep no state between calls. The array transforms hand one lambda to MapAll, which alone decides
 * between overwriting the input and filling a new vector. The XY and XZ clamps both end in
 * ClampPair, which edits two components of a local copy. The statistics test for an empty array
 * before they index or divide, and Mean builds on Sum for three or more elements. Bad arguments
 * are reported in two ways: WeightedMean logs and returns zero, while GaussianMean throws.
 */
#include "app/foundation/VectorMath.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "app/foundation/Errors.h"
#include "app/foundation/MatrixUtil.h"
#include "platform/engine/base/Debug.h"

namespace appweave::VectorMath {
namespace {

// Largest finite float: the starting value of Min and, negated, of Max.
constexpr float kFloatMax = 3.4028235e38f;
// 180 / pi, for SignedAngle.
constexpr float kRad2Deg = 57.29578f;

// Applies f to each point in index order. The result is returned by value in both modes, so an
// in-place call still copies the whole vector for its caller.
template <class F>
std::vector<Vector3> MapAll(std::vector<Vector3>& points, bool inPlace, F f) {
  if (inPlace) {
    for (Vector3& p : points) p = f(p);
    return points;
  }
  std::vector<Vector3> out(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) out[i] = f(points[i]);
  return out;
}

// Keeps the pair (a, b) within distance r of (ca, cb); the pair is the two clamped components.
void ClampPair(float& a, float& b, float r, float ca, float cb) {
  const float da = a - ca;
  const float db = b - cb;
  const float sq = da * da + db * db;
  // Comparing squares spares the root for pairs already inside the circle, and passing the test
  // means len is above 0, so the divisions are defined. Example: (3, 4) around (0, 0) with r = 2
  // has sq = 25 > 4 and len = 5, giving (1.2, 1.6). r must not be negative: its square would still
  // pass here, but the pair would land on the opposite side of the centre.
  if (sq > r * r) {
    const float len = std::sqrt(sq);
    a = ca + da / len * r;
    b = cb + db / len * r;
  }
}

}  // namespace

Vector3 TransformPoint(Vector3 v, const Matrix4x4& m) { return m.MultiplyPoint3x4(v); }
Vector3 InverseTransformPoint(Vector3 v, const Matrix4x4& m) {
  return m.inverse().MultiplyPoint3x4(v);
}
Vector3 RotateByMatrix(Vector3 v, const Matrix4x4& m) { return MatrixUtil::ExtractRotation(m) * v; }
Vector3 Rotate(Vector3 v, Quaternion q) { return q * v; }
Vector3 InverseRotateByMatrix(Vector3 v, const Matrix4x4& m) {
  return Quaternion::Inverse(MatrixUtil::ExtractRotation(m)) * v;
}
Vector3 InverseRotate(Vector3 v, Quaternion q) { return Quaternion::Inverse(q) * v; }
// The inner call runs first and undoes a, then b is applied. If a moves by (1, 0, 0) and b by (0,
// 5, 0), the point (3, 0, 0) becomes (2, 0, 0) and then (2, 5, 0).
Vector3 TransferPoint(Vector3 v, const Matrix4x4& a, const Matrix4x4& b) {
  return b.MultiplyPoint3x4(a.inverse().MultiplyPoint3x4(v));
}
Vector3 TransferDirection(Vector3 v, const Matrix4x4& a, const Matrix4x4& b) {
  return MatrixUtil::ExtractRotation(b) * (Quaternion::Inverse(MatrixUtil::ExtractRotation(a)) * v);
}
Vector3 MultiplyPoint(Vector3 v, const Matrix4x4& m) {
  // The divisor is the fourth homogeneous coordinate of the transformed point. A bottom row of (0,
  // 0, 0, 1) makes k = 1, the affine case; a row of (0, 0, 1, 0) with v.z = 4 makes k = 0.25.
  const float k = 1.0f / (m.m30 * v.x + m.m31 * v.y + m.m32 * v.z + m.m33);
  return m.MultiplyPoint3x4(v) * k;
}
// The perspective divisor comes from the bottom row of the inverse, not from that of m.
Vector3 InverseMultiplyPoint(Vector3 v, const Matrix4x4& m) { return MultiplyPoint(v, m.inverse()); }
Vector3 MultiplyVector(Vector3 v, const Matrix4x4& m) { return m.MultiplyVector(v); }
Vector3 InverseMultiplyVector(Vector3 v, const Matrix4x4& m) {
  return m.inverse().MultiplyVector(v);
}

std::vector<Vector3> TransformPoints(std::vector<Vector3>& points, bool inPlace,
                                     const Matrix4x4& m) {
  return MapAll(points, inPlace, [&](Vector3 p) { return TransformPoint(p, m); });
}
std::vector<Vector3> InverseTransformPoints(std::vector<Vector3>& points, bool inPlace,
                                            const Matrix4x4& m) {
  // Inverted once before the loop; calling InverseTransformPoint per element would repeat the
  // inversion for each point.
  const Matrix4x4 inv = m.inverse();
  return MapAll(points, inPlace, [&](Vector3 p) { return inv.MultiplyPoint3x4(p); });
}
std::vector<Vector3> RotateByMatrixAll(std::vector<Vector3>& points, bool inPlace,
                                       const Matrix4x4& m) {
  // Extracted once, since the rotation is the same for all points.
  const Quaternion r = MatrixUtil::ExtractRotation(m);
  return MapAll(points, inPlace, [&](Vector3 p) { return r * p; });
}
std::vector<Vector3> InverseRotateByMatrixAll(std::vector<Vector3>& points, bool inPlace,
                                              const Matrix4x4& m) {
  const Quaternion r = Quaternion::Inverse(MatrixUtil::ExtractRotation(m));
  return MapAll(points, inPlace, [&](Vector3 p) { return r * p; });
}
std::vector<Vector3> TransferPoints(std::vector<Vector3>& points, bool inPlace,
                                    const Matrix4x4& a, const Matrix4x4& b) {
  return MapAll(points, inPlace, [&](Vector3 p) { return TransferPoint(p, a, b); });
}
std::vector<Vector3> TransferDirections(std::vector<Vector3>& points, bool inPlace,
                                        const Matrix4x4& a, const Matrix4x4& b) {
  return MapAll(points, inPlace, [&](Vector3 p) { return TransferDirection(p, a, b); });
}

Vector3 CatmullRom(float t, Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3) {
  const float t2 = t * t;
  const float t3 = t2 * t;
  // Grouped by powers of t. At t = 0 only p1 is left; at t = 1 the factors of p0, p1 and p3 add up
  // to 0 and those of p2 to 0.5 + 2 - 1.5 = 1. t is not clamped, so values outside 0..1
  // extrapolate the cubic.
  return p1 + 0.5f * (p2 - p0) * t + (p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3) * t2 +
         (-0.5f * p0 + 1.5f * p1 - 1.5f * p2 + 0.5f * p3) * t3;
}

Vector3 RotateAround(Vector3 p, Vector3 pivot, float angleDeg, Vector3 axis) {
  return Quaternion::AngleAxis(angleDeg, axis) * (p - pivot) + pivot;
}

// The lengths of a and b scale both atan2 arguments and cancel out, whereas the length of n scales
// only the first. Example: x axis to y axis with n = (0, 0, 1) gives atan2(1, 0), or 90 degrees;
// reversing n gives -90.
float SignedAngle(Vector3 a, Vector3 b, Vector3 n) {
  return std::atan2(Vector3::Dot(Vector3::Cross(a, b), n), Vector3::Dot(a, b)) * kRad2Deg;
}

Vector3 MirrorByIndex(int32_t axis, Vector3 v) {
  if (axis == 0) v.x = -v.x;
  if (axis == 1) v.y = -v.y;
  if (axis == 2) v.z = -v.z;
  return v;
}

// Only the positive unit axes match: (-1, 0, 0) or (2, 0, 0) returns v unchanged.
Vector3 MirrorByAxis(Vector3 v, Vector3 axis) {
  if (axis == Vector3::right) return {-v.x, v.y, v.z};
  if (axis == Vector3::up) return {v.x, -v.y, v.z};
  if (axis == Vector3::forward) return {v.x, v.y, -v.z};
  return v;
}

Vector3 FlattenByIndex(int32_t axis, Vector3 v) {
  if (axis == 0) v.x = 0;
  if (axis == 1) v.y = 0;
  if (axis == 2) v.z = 0;
  return v;
}
Vector3 FlattenX(Vector3 v) { return {0, v.y, v.z}; }
Vector3 FlattenY(Vector3 v) { return {v.x, 0, v.z}; }
Vector3 FlattenZ(Vector3 v) { return {v.x, v.y, 0}; }
Vector3 WithX(Vector3 v, float value) { return {value, v.y, v.z}; }
Vector3 WithY(Vector3 v, float value) { return {v.x, value, v.z}; }
Vector3 WithZ(Vector3 v, float value) { return {v.x, v.y, value}; }
Vector2 WithY2D(Vector2 v, float value) { return {v.x, value}; }
Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
Vector3 NegativeAbs(Vector3 v) { return {-std::fabs(v.x), -std::fabs(v.y), -std::fabs(v.z)}; }

Vector3 ClampXY(Vector3 v, float r) { return ClampXYAround(v, r, Vector3::zero); }
Vector3 ClampXYAround(Vector3 v, float r, Vector3 c) {
  // v is a by-value copy, so editing it through references leaves the caller's vector alone.
  ClampPair(v.x, v.y, r, c.x, c.y);
  return v;
}
Vector3 ClampXZ(Vector3 v, float r) { return ClampXZAround(v, r, Vector3::zero); }
Vector3 ClampXZAround(Vector3 v, float r, Vector3 c) {
  ClampPair(v.x, v.z, r, c.x, c.z);
  return v;
}

Vector3 ClampMagnitudeRange(Vector3 v, float min, float max) {
  const float s = v.sqrMagnitude();
  // The upper bound is tested first, so it wins for a long vector even if min exceeds max.
  // Example: (0, 0, 3) with max = 2 has s = 9 > 4 and becomes (0, 0, 2).
  if (s > max * max) return v.normalized() * max;
  // A zero vector has no direction to stretch and stays zero, below min.
  if (s < min * min) return v.normalized() * min;
  return v;
}

Vector3 NormalizeXZ(Vector3 v) {
  const float l = std::sqrt(v.x * v.x + v.z * v.z);
  // y takes no part in the length: (3, 7, 4) has l = 5 and gives (0.6, 7, 0.8).
  if (l > 1e-5f) return {v.x / l, v.y, v.z / l};
  return {0, v.y, 0};
}

float Hypot(float a, float b) { return std::sqrt(a * a + b * b); }
float ComponentSum(Vector3 v) { return (v.x + v.y) + v.z; }
float ComponentMean(Vector3 v) { return ComponentSum(v) / 3.0f; }
float Mean2(float a, float b) { return (a + b) * 0.5f; }

namespace {
// std::nearbyint in the default rounding mode sends halves to the even neighbour. A value beyond
// the int32 range saturates and NaN gives 0, so no conversion goes out of range.
int RoundComponent(float value) {
  // Double holds each float and both int32 limits exactly; in float, 2147483647 would round up to
  // 2147483648. Examples: 2.5 gives 2 and 3.5 gives 4.
  const double r = std::nearbyint(static_cast<double>(value));
  if (r != r) return 0;
  if (r >= 2147483647.0) return INT32_MAX;
  if (r <= -2147483648.0) return INT32_MIN;
  return static_cast<int>(r);
}
}  // namespace

engine::Vector3Int RoundToInt(Vector3 v) {
  return {RoundComponent(v.x), RoundComponent(v.y), RoundComponent(v.z)};
}

std::vector<float> ToArray(Vector3 v) { return {v.x, v.y, v.z}; }
std::vector<float> Xs(const std::vector<Vector3>& v) {
  std::vector<float> out(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) out[i] = v[i].x;
  return out;
}
std::vector<float> Ys(const std::vector<Vector3>& v) {
  std::vector<float> out(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) out[i] = v[i].y;
  return out;
}
std::vector<float> Zs(const std::vector<Vector3>& v) {
  std::vector<float> out(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) out[i] = v[i].z;
  return out;
}
std::vector<float> Magnitudes(const std::vector<Vector3>& v) {
  std::vector<float> out(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) out[i] = v[i].magnitude();
  return out;
}

Vector3 Longest(const std::vector<Vector3>& v) {
  if (v.empty()) return Vector3::zero;
  std::size_t best = 0;
  float bestLength = v[0].magnitude();
  for (std::size_t i = 1; i < v.size(); ++i) {
    const float length = v[i].magnitude();
    // A NaN length fails this test, so a later NaN vector is never picked, but one at index 0 is
    // never replaced.
    if (length > bestLength) {
      best = i;
      bestLength = length;
    }
  }
  return v[best];
}

Vector3 Max(const std::vector<Vector3>& v) {
  if (v.empty()) return Vector3::zero;
  if (v.size() == 1) return v[0];
  // Each component is tracked separately, so the result need not be an element: (1, 5, 0) and (4,
  // 2, 0) give (4, 5, 0). A NaN in p replaces the accumulator, and the next element then replaces
  // the NaN, so it survives only from the last element.
  Vector3 acc{-kFloatMax, -kFloatMax, -kFloatMax};
  for (const Vector3& p : v) {
    acc.x = acc.x > p.x ? acc.x : p.x;
    acc.y = acc.y > p.y ? acc.y : p.y;
    acc.z = acc.z > p.z ? acc.z : p.z;
  }
  return acc;
}

Vector3 Min(const std::vector<Vector3>& v) {
  if (v.empty()) return Vector3::zero;
  if (v.size() == 1) return v[0];
  // Mirrors Max, including its treatment of NaN.
  Vector3 acc{kFloatMax, kFloatMax, kFloatMax};
  for (const Vector3& p : v) {
    acc.x = acc.x < p.x ? acc.x : p.x;
    acc.y = acc.y < p.y ? acc.y : p.y;
    acc.z = acc.z < p.z ? acc.z : p.z;
  }
  return acc;
}

Vector3 Sum(const std::vector<Vector3>& v) {
  if (v.empty()) return Vector3::zero;
  if (v.size() == 1) return v[0];
  Vector3 acc = Vector3::zero;
  for (const Vector3& p : v) acc += p;  // index order
  return acc;
}

Vector3 Mean(const std::vector<Vector3>& v) {
  if (v.empty()) return Vector3::zero;
  if (v.size() == 1) return v[0];
  if (v.size() == 2) return (v[0] + v[1]) * 0.5f;
  return Sum(v) / static_cast<float>(v.size());
}

Vector3 WeightedMean(const std::vector<Vector3>& v, const std::vector<float>& weights) {
  if (v.empty()) return Vector3::zero;
  // Returned before the weights are looked at, so their count and values do not matter here.
  if (v.size() == 1) return v[0];
  if (weights.size() != v.size()) {
    engine::Debug::Log("VectorMath.WeightedMean: " + std::to_string(weights.size()) +
                       " weights for " + std::to_string(v.size()) + " vectors");
    return Vector3::zero;
  }
  Vector3 sum = Vector3::zero;
  float total = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    // The weights need not add up to 1, as the total divides them out: (0, 0, 0) and (4, 0, 0)
    // with weights 1 and 3 give 12 / 4, so x = 3.
    sum += v[i] * weights[i];
    total += weights[i];
  }
  if (total == 0.0f) {  // a NaN total is not 0 and divides through
    engine::Debug::Log("VectorMath.WeightedMean: the weights sum to zero");
    return Vector3::zero;
  }
  return sum / total;
}

Vector3 GaussianMean(const std::vector<Vector3>& v, const std::vector<bool>* mask,
                     float exponent) {
  const std::size_t n = v.size();
  if (n == 0) return Vector3::zero;
  // Needed because n = 1 makes f zero and the weight 0 / 0. The mask is not consulted for a single
  // element.
  if (n == 1) return v[0];
  // A null mask counts all elements; a longer one is accepted and its extra entries are ignored.
  if (mask != nullptr && mask->size() < n) {
    throw IndexError("VectorMath.GaussianMean: mask of " + std::to_string(mask->size()) +
                     " entries for " + std::to_string(n) + " vectors");
  }
  // For n = 5, e = 2 and f = 1, so the weights are exp(-4), exp(-1), 1, exp(-1), exp(-4). At both
  // ends d * d / f is 4 for any n, so the curve stretches with the array.
  const float e = static_cast<float>(n - 1) * 0.5f;
  const float half = 0.5f * e;
  const float f = half * half;
  Vector3 sum = Vector3::zero;
  float total = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (mask != nullptr && !(*mask)[i]) continue;
    const float d = static_cast<float>(i) - e;
    float w = std::exp(-(d * d) / f);
    // Same as multiplying the exponent inside exp: above 1 narrows the curve around the centre,
    // between 0 and 1 flattens it, and 0 weighs all counted elements equally.
    if (exponent != 1.0f) w = std::pow(w, exponent);
    sum += v[i] * w;
    total += w;
  }
  return sum / total;
}

}  // namespace appweave::VectorMath
