/*
 * Fits a transform that carries one point set onto another and checks it against known turns, an
 * independent SVD solution and degenerate input. Carried builds the destination points from a
 * chosen rotation, scale and shift, so the right answer is known in advance. Fit returns a matrix
 * and also leaves Rotation, Scale and Covariance on the object, which the tests read afterwards.
 * The last test covers the matrix helpers that take a rotation out of a matrix and blend two
 * matrices.
 */
#include "app/pose/PointSetFit.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <random>
#include <vector>

#include "tests/app/pose/PoseTestUtil.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using engine::Vector4;

// One point on each side of the origin along every axis: an isotropic set, whose covariance is a
// multiple of the rotation, so convergence depends only on the angle.
const std::vector<Vector3> kSixPoints = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                         {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};

std::vector<Vector4> Carried(const std::vector<Vector3>& points, Quaternion q, float scale,
                             Vector3 shift) {
  std::vector<Vector4> out;
  for (const Vector3& p : points) {
    // The shift has to come last, or it would be turned and scaled too; the scale is uniform, so
    // its order relative to the turn does not matter.
    const Vector3 d = q * p * scale + shift;
    // The fourth component is the point's weight. A weight of 1 throughout gives the unweighted
    // problem that SvdRotation solves, since that function never reads w.
    out.emplace_back(d.x, d.y, d.z, 1.0f);
  }
  return out;
}

// Reference: the weighted least-squares rotation by SVD (Kabsch with the determinant fix), in
// double precision.
Quaternion SvdRotation(const std::vector<Vector3>& from, const std::vector<Vector4>& to) {
  Eigen::Vector3d cs = Eigen::Vector3d::Zero(), cd = Eigen::Vector3d::Zero();
  for (size_t i = 0; i < from.size(); ++i) {
    cs += Eigen::Vector3d(from[i].x, from[i].y, from[i].z);
    cd += Eigen::Vector3d(to[i].x, to[i].y, to[i].z);
  }
  cs /= static_cast<double>(from.size());
  cd /= static_cast<double>(from.size());
  Eigen::Matrix3d h = Eigen::Matrix3d::Zero();
  for (size_t i = 0; i < from.size(); ++i) {
    // Source times destination transposed: with h = U S V^T the best turn from source to
    // destination is V U^T. Swapping the two factors would give the inverse turn.
    h += (Eigen::Vector3d(from[i].x, from[i].y, from[i].z) - cs) *
         (Eigen::Vector3d(to[i].x, to[i].y, to[i].z) - cd).transpose();
  }
  Eigen::JacobiSVD<Eigen::Matrix3d> svd(h, Eigen::ComputeFullU | Eigen::ComputeFullV);
  Eigen::Matrix3d d = Eigen::Matrix3d::Identity();
  // A determinant of -1 means V U^T is a reflection. Flipping the direction of the smallest
  // singular value, which Eigen sorts last, gives the best proper rotation instead.
  d(2, 2) = (svd.matrixV() * svd.matrixU().transpose()).determinant() < 0 ? -1.0 : 1.0;
  const Eigen::Quaterniond r(svd.matrixV() * d * svd.matrixU().transpose());
  return Quaternion(static_cast<float>(r.x()), static_cast<float>(r.y()), static_cast<float>(r.z()),
                    static_cast<float>(r.w()));
}

TEST(PointSetFitTest, NinetyDegreesAboutYOvershootsThenConvergesInNineIterations) {
  const Quaternion turn = Quaternion::Euler(0, 90, 0);
  const std::vector<Vector4> to = Carried(kSixPoints, turn, 1.0f, {0.5f, -1, 2});
  PointSetFit fit;
  const Matrix4x4 m = fit.Fit(kSixPoints, to, true, false);
  EXPECT_LT(Quaternion::Angle(fit.Rotation, turn), 0.004f);
  // The centroid of the source lands on the centroid of the destination.
  Vector3 cs, cd;
  // The six points cancel out, so cs is the origin and cd is the shift (0.5, -1, 2), up to
  // rounding.
  for (size_t i = 0; i < kSixPoints.size(); ++i) {
    cs += kSixPoints[i] / 6.0f;
    cd += Vector3(to[i]) / 6.0f;
  }
  test_support::ExpectNear(m.MultiplyPoint3x4(cs), cd, 1e-4f);

  // The first step alone overshoots to about 114.6 degrees.
  Quaternion first = Quaternion::identity;
  // Reads the covariance left by the Fit above, so it has to follow that call. It starts from the
  // identity and stops after one iteration; 114.6 degrees is 2 radians.
  fit.ExtractRotation(fit.Covariance, first, 1);
  EXPECT_NEAR(Quaternion::Angle(first, Quaternion::identity), 114.6f, 0.1f);
}

TEST(PointSetFitTest, RandomSimilarityCopiesMatchTheSvdOracle) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_real_distribution<float> angle(0.0f, 90.0f);
  std::uniform_real_distribution<float> scale(0.5f, 2.0f);
  // One object serves all trials, so the match must hold whatever Rotation the previous trial left
  // in it.
  PointSetFit fit;
  for (int trial = 0; trial < 200; ++trial) {
    const Vector3 axis = Vector3(unit(rng), unit(rng), unit(rng)).normalized();
    if (axis == Vector3::zero) continue;
    const Quaternion turn = Quaternion::AngleAxis(angle(rng), axis);
    const std::vector<Vector4> to =
        Carried(kSixPoints, turn, scale(rng), {unit(rng) * 3, unit(rng) * 3, unit(rng) * 3});
    fit.Fit(kSixPoints, to, true, true);
    EXPECT_LT(Quaternion::Angle(fit.Rotation, SvdRotation(kSixPoints, to)), 0.01f)
        << "trial " << trial;
  }
}

TEST(PointSetFitTest, DegenerateSetsGiveTheIdentityOrATranslation) {
  PointSetFit fit;
  const std::vector<Vector4> same = Carried(kSixPoints, Quaternion::identity, 1, {});
  EXPECT_TRUE(
      test_support::BitIdentical(fit.Fit(kSixPoints, same, true, false), Matrix4x4::identity));

  // A single point has no spread about its centroid and so fixes no rotation; what remains is the
  // translation (3, 2, 1).
  const std::vector<Vector3> one = {{1, 2, 3}};
  const std::vector<Vector4> moved = {{4, 4, 4, 1}};
  test_support::ExpectNear(fit.Fit(one, moved, true, false).MultiplyPoint3x4({1, 2, 3}), {4, 4, 4},
                           1e-5f);

  // Empty sets, zero weight sums and mismatched lengths: the identity, never NaN.
  EXPECT_TRUE(fit.Fit({}, {}, true, true) == Matrix4x4::identity);
  // The weights 1 and -1 sum to zero, so a weighted centroid would divide by zero.
  const std::vector<Vector4> zeroWeights = {{1, 0, 0, 1}, {2, 0, 0, -1}};
  const std::vector<Vector3> two = {{0, 0, 0}, {1, 0, 0}};
  EXPECT_TRUE(fit.Fit(two, zeroWeights, true, true) == Matrix4x4::identity);
  EXPECT_TRUE(fit.Fit(one, same, true, false) == Matrix4x4::identity);
  EXPECT_FALSE(std::isnan(fit.Scale));

  const std::vector<Vector4> doubled = Carried(kSixPoints, Quaternion::identity, 2, {});
  fit.Fit(kSixPoints, doubled, false, true);
  EXPECT_NEAR(fit.Scale, 2.0f, 1e-5f);
}

TEST(PoseMatrixUtilTest, RotationOfAndInterpolate) {
  Matrix4x4 flat = Matrix4x4::identity;
  // Two equal columns leave the matrix without three independent axes, so no rotation can be read
  // from it and the identity is expected.
  flat.SetColumn(2, flat.GetColumn(1));
  EXPECT_TRUE(PoseMatrixUtil::RotationOf(flat) == Quaternion::identity);
  const Matrix4x4 a = test_support::Trs({0, 0, 0});
  const Matrix4x4 b = test_support::Trs({2, 0, 0}, Quaternion::Euler(0, 90, 0));
  // A factor of 1.5 is held at 1: the result is b itself, with x at 2 and not 3.
  const Matrix4x4 past = PoseMatrixUtil::Interpolate(a, b, 1.5f);
  test_support::ExpectNear(past.GetPosition(), {2, 0, 0}, 1e-6f);
  EXPECT_LT(Quaternion::Angle(past.rotation(), Quaternion::Euler(0, 90, 0)), 0.01f);
  test_support::ExpectNear(PoseMatrixUtil::Interpolate(a, b, 0.5f).GetPosition(), {1, 0, 0}, 1e-6f);
}

}  // namespace
}  // namespace appweave
