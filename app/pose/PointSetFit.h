#pragma once
// PointSetFit: the similarity transform (rotation, optional uniform scale, translation) that best
// carries one set of weighted points onto another. The rotation is extracted iteratively from the
// weighted covariance of the centred sets, starting from the identity each fit (Mueller, Bender,
// Chentanez and Macklin, "A Robust Method to Extract the Rotational Part of Deformations", 2016),
// so no eigen- or singular-value decomposition is needed. The bone pose table uses it to turn a
// bone with several children.
//
// Points: source positions; destination positions with the point's weight in w. An instance holds
// scratch state and belongs to one owner (one thread); a fit allocates nothing.

#include <array>
#include <span>

#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/math/Vector4.h"

namespace appweave {

class PointSetFit {
 public:
  static constexpr int kMaxIterations = 9;

  std::array<engine::Vector3, 3> Basis{};       // the rotation's images of x, y, z (scratch)
  std::array<engine::Vector3, 3> Covariance{};  // columns of the weighted covariance (scratch)
  engine::Quaternion Rotation = engine::Quaternion::identity;  // last extracted rotation
  float Scale = 1.0f;  // last uniform scale; changed only by a fit with scale on

  void Reset();
  // The matrix T(cd) S(Scale) R(Rotation) T(-cs) mapping each source point p to
  // cd + Scale * (Rotation * (p - cs)), cs and cd the weighted centroids. The identity when the
  // sets differ in length, are empty, or their weights sum to zero (or not to a finite number).
  engine::Matrix4x4 Fit(std::span<const engine::Vector3> source,
                        std::span<const engine::Vector4> destination, bool solveRotation,
                        bool solveScale);
  // Refines rotation toward the rotation part of the covariance columns: at most maxIterations
  // steps, stopping once the correction is below 1e-9 rad.
  void ExtractRotation(const std::array<engine::Vector3, 3>& covariance,
                       engine::Quaternion& rotation, int maxIterations = kMaxIterations);

  // Column k = sum of w |w| a[k] b, with a = source - cs, b = destination.xyz - cd, w its weight.
  static void WeightedCovariance(std::span<const engine::Vector3> source,
                                 std::span<const engine::Vector4> destination,
                                 std::array<engine::Vector3, 3>& columns, engine::Vector3 cs,
                                 engine::Vector3 cd);
  // Column k = sum of a_i[k] b_i (no centring, no weights); pairs up to the shorter set.
  static void CovarianceOf(std::span<const engine::Vector3> a, std::span<const engine::Vector3> b,
                           std::array<engine::Vector3, 3>& columns);
};

// Reads positions and rotations out of matrices and blends two matrices.
class PoseMatrixUtil {
 public:
  PoseMatrixUtil() = delete;
  static engine::Vector3 PositionOf(const engine::Matrix4x4& m) { return m.GetPosition(); }
  // LookRotation(column 2, column 1); the identity when the two columns (all four components)
  // are within a squared distance of 1e-10.
  static engine::Quaternion RotationOf(const engine::Matrix4x4& m);
  // TRS of the blended position and the Slerp of the rotations, t clamped to [0, 1].
  static engine::Matrix4x4 Interpolate(const engine::Matrix4x4& a, const engine::Matrix4x4& b,
                                       float t);
};

}  // namespace appweave
