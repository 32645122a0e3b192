/*
 * Covers the stateless maths shared by the pose solvers: splitting a rotation into swing and
 * twist, an easing curve, chain normals and turning a point about an axis into a plane. Much of it
 * pins the answer for input without a unique solution, and whether that answer comes with a logged
 * warning. Log captures are opened just before the calls whose warnings they count.
 */
#include "app/pose/PoseSolverKinematics.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/base/LogCapture.h"
#include "tests/app/pose/PoseTestUtil.h"

namespace appweave {
namespace {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

TEST(PoseSolverKinematicsTest, NormalizedTwistIsCanonical) {
  // This is the same rotation as the identity with all signs flipped; the twist has to come back
  // with the positive sign, so w is 1.
  const Quaternion minusIdentity(0, 0, 0, -1);
  const Quaternion t = PoseSolverKinematics::NormalizedTwistAbout(minusIdentity, Vector3::up);
  EXPECT_EQ(t.w, 1.0f);
  // 270 degrees about y is 90 degrees about -y with w >= 0.
  const Quaternion twist = PoseSolverKinematics::NormalizedTwistAbout(
      Quaternion::AngleAxis(270, Vector3::up), Vector3::up);
  EXPECT_GE(twist.w, 0.0f);
  EXPECT_LT(Quaternion::Angle(twist, Quaternion::AngleAxis(90, Vector3::down)), 0.01f);
  // A perpendicular turn has no twist; scaling q changes nothing.
  EXPECT_TRUE(PoseSolverKinematics::NormalizedTwistAbout(Quaternion::AngleAxis(40, Vector3::right),
                                                         Vector3::up) == Quaternion::identity);
  const Quaternion q = Quaternion::Euler(20, 50, 10);
  const Quaternion scaled(q.x * 3, q.y * 3, q.z * 3, q.w * 3);
  EXPECT_TRUE(PoseSolverKinematics::NormalizedTwistAbout(scaled, Vector3::up) ==
              PoseSolverKinematics::NormalizedTwistAbout(q, Vector3::up));
  // Swing times twist gives q back.
  const Quaternion swing = PoseSolverKinematics::SwingAbout(q, Vector3::up);
  EXPECT_LT(
      Quaternion::Angle(swing * PoseSolverKinematics::NormalizedTwistAbout(q, Vector3::up), q),
      0.01f);
}

TEST(PoseSolverKinematicsTest, EaseAndPremultiply) {
  EXPECT_EQ(PoseSolverKinematics::EaseOutCubic(0.5f), 0.875f);
  // The curve is 1 - (1 - t)^3 and is not clamped: t = 0.5 gives 1 - 0.125 = 0.875, and t = 2
  // gives 1 + 1 = 2.
  EXPECT_EQ(PoseSolverKinematics::EaseOutCubic(2.0f), 2.0f);
  std::vector<Quaternion> list = {Quaternion::identity, Quaternion::Euler(0, 90, 0)};
  PoseSolverKinematics::PremultiplyAll(list, Quaternion::Euler(0, 90, 0));
  EXPECT_TRUE(list[0] == Quaternion::Euler(0, 90, 0));
  EXPECT_TRUE(list[1] == Quaternion::Euler(0, 180, 0));
}

TEST(PoseSolverKinematicsTest, ChainNormalAndMinorEigenvector) {
  struct Case {
    float xx, xy, yy;
    Vector2 expected;
  };
  // With xy = 0 the eigenvectors are the axes, and the smaller of xx and yy picks one. The zero
  // matrix prefers no direction and falls back to x.
  for (const Case& c : {Case{1, 0, 2, {1, 0}}, Case{2, 0, 1, {0, 1}}, Case{0, 0, 0, {1, 0}}}) {
    const Vector2 e = PoseSolverKinematics::MinorEigenvector(c.xx, c.xy, c.yy);
    EXPECT_EQ(e.x, c.expected.x);
    EXPECT_EQ(e.y, c.expected.y);
  }
  // All the inputs have y = 0, so the normal can only lie along y; the check also fixes its sign.
  test_support::ExpectNear(
      PoseSolverKinematics::ChainNormal({0, 0, 0}, {0.3f, 0, 0.2f}, {0.6f, 0, 0.3f}, {1, 0, 0}),
      {0, -1, 0}, 1e-5f);
  // Points on one line have no single normal, so a fixed perpendicular, +z here, is expected.
  test_support::ExpectNear(
      PoseSolverKinematics::ChainNormal({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}), {0, 0, 1},
      1e-6f);
  engine::LogCapture capture;
  // With this coincident input the result is the up axis, and one warning is logged.
  test_support::ExpectNear(
      PoseSolverKinematics::ChainNormal({1, 1, 1}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}), {0, 1, 0}, 0);
  EXPECT_EQ(capture.Count(engine::LogType::Warning), 1u);
}

TEST(PoseSolverKinematicsTest, AimPointTurnsAboutTheAxisAndKeepsDegenerateInput) {
  // Axis along x, the point 1 off the axis toward +y; the plane's normal is (0, 0.2, 1): the point
  // lands in it at the same distance from the axis, on the side nearer its old offset.
  const Vector3 aimed =
      PoseSolverKinematics::AimPoint({0, 0, 0}, {0.5f, 1, 0}, {1, 0, 0}, {0, 0.2f, 1});
  // The cross product is (0, 1, -0.2), about (0, 0.981, -0.196) once normalized. It is
  // perpendicular to both the normal and the axis, so it is the direction in the plane that leads
  // straight away from the axis.
  const Vector3 inPlane = Vector3::Cross(Vector3(0, 0.2f, 1), Vector3::right).normalized();
  test_support::ExpectNear(aimed, Vector3(0.5f, 0, 0) + inPlane, 1e-5f);
  EXPECT_GT(aimed.y, 0.0f);
  engine::LogCapture capture;
  // A point on the axis has no offset to turn, so it comes back unchanged and without a warning.
  test_support::ExpectNear(
      PoseSolverKinematics::AimPoint({0, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}, {0, 1, 0}), {0.5f, 0, 0},
      0);
  EXPECT_EQ(capture.Count(engine::LogType::Warning), 0u);
  // A normal along the axis describes a plane that the axis crosses at a right angle. No turn
  // about the axis can aim the point into it, so the point is kept and a warning is logged.
  test_support::ExpectNear(
      PoseSolverKinematics::AimPoint({0, 0, 0}, {0.5f, 1, 0}, {1, 0, 0}, {3, 0, 0}), {0.5f, 1, 0},
      0);
  EXPECT_EQ(capture.Count(engine::LogType::Warning), 1u);
}

}  // namespace
}  // namespace appweave
