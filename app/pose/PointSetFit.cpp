/*
 * Finds the rotation, uniform scale and shift that carry one weighted point set onto another, and
 * reads or blends poses held as matrices. A fit takes the weighted centroids first, since both the
 * scale and the covariance are measured from them; the covariance then feeds an iterative search
 * that turns an identity start toward the best rotation. Covariance, Rotation and Scale stay in
 * the instance as results, while Basis is overwritten on each iteration.
 */
#include "app/pose/PointSetFit.h"

#include <cmath>

#include "platform/engine/math/Mathf.h"

namespace appweave {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using engine::Vector4;

// Scale is left alone, so a fit with scale off applies the value of the last fit that solved it,
// or 1.
void PointSetFit::Reset() {
  Basis.fill(Vector3::zero);
  Covariance.fill(Vector3::zero);
  Rotation = Quaternion::identity;
}

Matrix4x4 PointSetFit::Fit(std::span<const Vector3> source, std::span<const Vector4> destination,
                           bool solveRotation, bool solveScale) {
  Reset();
  if (source.size() != destination.size() || source.empty()) return Matrix4x4::identity;

  float weightSum = 0.0f;
  Vector3 cs, cd;
  for (size_t i = 0; i < source.size(); ++i) {
    const float w = destination[i].w;
    weightSum += w;
    cs += source[i] * w;
    cd += Vector3(destination[i]) * w;
  }
  // Weights summing to zero (or overflowing) have no centroid: no fit rather than NaN.
  if (weightSum == 0.0f || !std::isfinite(weightSum)) return Matrix4x4::identity;
  cs /= weightSum;
  cd /= weightSum;

  // The ratio of the summed distances from the centroids, without weights: two source points 1
  // away and two destination points 2 away give 4 / 2 = 2.
  if (solveScale) {
    float to = 0.0f, from = 0.0f;
    for (size_t i = 0; i < source.size(); ++i) {
      to += (Vector3(destination[i]) - cd).magnitude();
      from += (source[i] - cs).magnitude();
    }
    Scale = to / from;
  }
  if (solveRotation) {
    WeightedCovariance(source, destination, Covariance, cs, cd);
    ExtractRotation(Covariance, Rotation);
  }
  // T(cd) S R T(-cs): uniform S and R commute, so TRS(cd, R, S) * T(-cs).
  return Matrix4x4::TRS(cd, Rotation, {Scale, Scale, Scale}) * Matrix4x4::Translate(-cs);
}

void PointSetFit::ExtractRotation(const std::array<Vector3, 3>& covariance, Quaternion& rotation,
                                  int maxIterations) {
  for (int iteration = 0; iteration < maxIterations; ++iteration) {
    Basis = {rotation * Vector3::right, rotation * Vector3::up, rotation * Vector3::forward};
    // Zero when each basis axis lies along its column, otherwise the axis to turn about. For unit
    // columns turned 0.1 rad from the basis, torque is about 0.1997 and alignment 2.990, so this
    // step turns 0.0668 rad and later ones close in on the rest.
    const Vector3 torque = Vector3::Cross(Basis[0], covariance[0]) +
                           Vector3::Cross(Basis[1], covariance[1]) +
                           Vector3::Cross(Basis[2], covariance[2]);
    const float alignment = Vector3::Dot(Basis[0], covariance[0]) +
                            Vector3::Dot(Basis[1], covariance[1]) +
                            Vector3::Dot(Basis[2], covariance[2]);
    // Dividing by the alignment cancels the covariance's size; the small term avoids 0 / 0 for an
    // all-zero covariance, which then ends the loop with rotation unchanged.
    const Vector3 omega = torque / std::fabs(alignment + 0.000000001f);
    const float w = omega.magnitude();
    if (w < 0.000000001f) break;
    rotation = Quaternion::AngleAxis(w * 57.29578f, omega / w) * rotation;
    rotation = Quaternion::Lerp(rotation, rotation, 0.0f);
  }
}

void PointSetFit::WeightedCovariance(std::span<const Vector3> source,
                                     std::span<const Vector4> destination,
                                     std::array<Vector3, 3>& columns, Vector3 cs, Vector3 cd) {
  columns.fill(Vector3::zero);
  const size_t count = source.size() < destination.size() ? source.size() : destination.size();
  for (size_t i = 0; i < count; ++i) {
    const Vector3 a = source[i] - cs;
    const Vector3 b = Vector3(destination[i]) - cd;
    // Squares the weight but keeps its sign: 0.5 counts 0.25, -0.5 counts -0.25.
    const float w = destination[i].w * std::fabs(destination[i].w);
    columns[0] += b * (w * a.x);
    columns[1] += b * (w * a.y);
    columns[2] += b * (w * a.z);
  }
}

void PointSetFit::CovarianceOf(std::span<const Vector3> a, std::span<const Vector3> b,
                               std::array<Vector3, 3>& columns) {
  columns.fill(Vector3::zero);
  const size_t count = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < count; ++i) {
    columns[0] += b[i] * a[i].x;
    columns[1] += b[i] * a[i].y;
    columns[2] += b[i] * a[i].z;
  }
}

Quaternion PoseMatrixUtil::RotationOf(const Matrix4x4& m) {
  const Vector4 forward = m.GetColumn(2);
  const Vector4 up = m.GetColumn(1);
  if ((forward - up).sqrMagnitude() < 0.0000000001f) return Quaternion::identity;
  return Quaternion::LookRotation(forward, up);
}

Matrix4x4 PoseMatrixUtil::Interpolate(const Matrix4x4& a, const Matrix4x4& b, float t) {
  t = engine::Mathf::Clamp01(t);
  const Vector3 position = PositionOf(a) + (PositionOf(b) - PositionOf(a)) * t;
  const Quaternion rotation = Quaternion::Slerp(RotationOf(a), RotationOf(b), t);
  // The unit scale here means that scale in a or b is not carried over.
  return Matrix4x4::TRS(position, rotation, Vector3::one);
}

}  // namespace appweave
