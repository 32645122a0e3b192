#include "app/foundation/RotationMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app/foundation/CommonExtensionsMirror.h"
#include "tests/app/foundation/MathTestSupport.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using test_support::kAngleTol;
using test_support::kPosTol;
using test_support::Near;
using test_support::SameRotation;
namespace RM = RotationMath;

TEST(RotationMathTest, AxesAndMatrixRotation) {
  const Quaternion q = Quaternion::Euler(20, -35, 70);
  EXPECT_TRUE(Near(RM::Right(q), q * Vector3::right, 0));
  EXPECT_TRUE(Near(RM::Up(q), q * Vector3::up, 0));
  EXPECT_TRUE(Near(RM::Forward(Quaternion::AngleAxis(90, {0, 1, 0})), {1, 0, 0}, 1e-6f));
  const Quaternion r = Quaternion::AngleAxis(60, {1, 1, 0});
  const Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, r, {2, 3, 4});
  EXPECT_TRUE(SameRotation(RM::ApplyMatrixRotation(q, m), r * q));
  EXPECT_TRUE(SameRotation(RM::RemoveMatrixRotation(RM::ApplyMatrixRotation(q, m), m), q));
  EXPECT_TRUE(SameRotation(RM::Inverse(q) * q, Quaternion::identity));
}

TEST(RotationMathTest, NormalizeMagnitudeExpAndLog) {
  const Quaternion q{0, 3, 0, 4};
  EXPECT_FLOAT_EQ(RM::Magnitude(q), 5);
  const Quaternion n = RM::Normalize(q);
  EXPECT_FLOAT_EQ(n.y, 0.6f);
  EXPECT_FLOAT_EQ(n.w, 0.8f);
  const Quaternion zero{0, 0, 0, 0};
  EXPECT_TRUE(std::isnan(RM::Normalize(zero).w));  // no guard, by contract
  EXPECT_TRUE(std::isnan(RM::Exp(Vector3::zero).x));

  // Exp of a rotation vector v is the rotation by |v| * 2 radians about v... as a unit
  // quaternion (v sin|v|/|v|, cos|v|): here the rotation of 2 * 0.5 rad about x.
  const Quaternion e = RM::Exp({0.5f, 0, 0});
  EXPECT_TRUE(SameRotation(e, Quaternion::AngleAxis(2 * 0.5f * 57.29578f, {1, 0, 0})));

  // Log returns non-negative components: (|x θ/s|, |y θ/s|, |z θ/s|) with s = 1, θ = atan2(1, w).
  const Quaternion half{-1, 0, 0, 0};  // 180 degrees about -x
  EXPECT_NEAR(RM::Log(half).x, std::numbers::pi_v<float> / 2, 1e-6f);
  const Quaternion negX = Quaternion::AngleAxis(60, {-1, 0, 0});
  const Vector3 l = RM::Log(negX);
  EXPECT_GT(l.x, 0);
  EXPECT_NEAR(l.x, 0.5f * std::atan2(1.0f, negX.w), 1e-6f);
  EXPECT_EQ(l.y, 0);
}

TEST(RotationMathTest, SwingTwistDecomposition) {
  struct Row {
    Quaternion q;
    Vector3 axis;
  };
  const Row rows[] = {
      {Quaternion::Euler(30, 40, 50), {0, 1, 0}},
      {Quaternion::AngleAxis(70, {0, 0, 1}), {0, 0, 1}},  // pure twist
      {Quaternion::AngleAxis(70, {1, 0, 0}), {0, 0, 1}},  // pure swing
      {Quaternion::Euler(-80, 10, 160), Vector3{1, 1, 1}.normalized()},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.q.ToString());
    const auto [swing, twist] = RM::DecomposeSwingTwist(r.q, r.axis);
    EXPECT_TRUE(SameRotation(swing * twist, r.q));
    // The twist turns about the axis only; the swing turns about an axis perpendicular to it.
    EXPECT_TRUE(Near(twist * r.axis, r.axis, 1e-5f));
    EXPECT_NEAR(Vector3::Dot({swing.x, swing.y, swing.z}, r.axis), 0, 1e-5f);
  }
}

TEST(RotationMathTest, MirrorByAxisGivesTheMirroredRotation) {
  struct Row {
    Quaternion q;
    Vector3 axis;
    Quaternion want;
  };
  const Row rows[] = {
      // Reflection across the y-z plane keeps turns about x and reverses turns about y and z.
      {Quaternion::AngleAxis(30, {0, 1, 0}), {1, 0, 0}, Quaternion::AngleAxis(-30, {0, 1, 0})},
      {Quaternion::AngleAxis(30, {1, 0, 0}), {1, 0, 0}, Quaternion::AngleAxis(30, {1, 0, 0})},
      {Quaternion::AngleAxis(25, {0, 0, 1}), {0, 0, 1}, Quaternion::AngleAxis(25, {0, 0, 1})},
      {Quaternion::AngleAxis(25, {1, 0, 0}), {0, 1, 0}, Quaternion::AngleAxis(-25, {1, 0, 0})},
      {Quaternion::Euler(10, 20, 30), {1, 1, 0}, Quaternion::Euler(10, 20, 30)},  // no axis
  };
  for (const Row& r : rows) {
    EXPECT_TRUE(SameRotation(RM::MirrorByAxis(r.q, r.axis), r.want)) << r.q.ToString();
  }
  // Mirroring across x agrees with the handedness flip.
  const Quaternion q = Quaternion::Euler(15, -40, 75);
  EXPECT_TRUE(SameRotation(RM::MirrorByAxis(q, Vector3::right), CommonExtensions::MirrorRotation(q)));
}

}  // namespace
}  // namespace appweave
