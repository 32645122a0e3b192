#include "app/foundation/CommonExtensionsRotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/foundation/CommonExtensionsMirror.h"
#include "tests/app/foundation/MathTestSupport.h"

namespace appweave {
namespace {

using engine::Quaternion;
using engine::Vector3;
using test_support::kAngleTol;
using test_support::kPosTol;
using test_support::Near;
using test_support::SameRotation;
namespace CE = CommonExtensions;

// The rotation that turns `roll` about x, then `pitch` about y, then `yaw` about z: the
// composition whose angles ToEulerDegrees recovers.
Quaternion FromAngles(float roll, float pitch, float yaw) {
  return Quaternion::AngleAxis(yaw, {0, 0, 1}) * Quaternion::AngleAxis(pitch, {0, 1, 0}) *
         Quaternion::AngleAxis(roll, {1, 0, 0});
}

TEST(CommonExtensionsRotationTest, EulerDegreesRecoverTheAngles) {
  const Vector3 table[] = {{0, 0, 0},     {30, 0, 0},       {0, 45, 0},    {0, 0, -60},
                           {10, 20, 30},  {-170, 80, 100},  {90, -45, 0},  {179, -89, -179},
                           {-45, 60, 135}};
  for (const Vector3& a : table) {
    SCOPED_TRACE(a.ToString());
    EXPECT_TRUE(Near(CE::ToEulerDegrees(FromAngles(a.x, a.y, a.z)), a, 0.02f));
    EXPECT_TRUE(Near(CE::ToEulerDegreesUnclamped(FromAngles(a.x, a.y, a.z)), a, 0.02f));
  }
  EXPECT_TRUE(Near(CE::ToEulerDegrees(Quaternion::identity), Vector3::zero, 0));
}

TEST(CommonExtensionsRotationTest, EulerDegreesAtGimbalLock) {
  // 90 degrees about y with the half-angle terms rounded so that 2wy exceeds 1 slightly: the
  // clamped form gives exactly 90 and takes the gimbal branch (third angle exactly 0), while the
  // unclamped form leaves the arcsine domain.
  const float s = std::nextafter(std::sqrt(0.5f), 1.0f);
  const Quaternion q{0, s, 0, s};
  const Vector3 e = CE::ToEulerDegrees(q);
  EXPECT_FLOAT_EQ(e.y, 90);
  EXPECT_EQ(e.z, 0);
  EXPECT_NEAR(e.x, 0, kAngleTol);
  EXPECT_TRUE(std::isnan(CE::ToEulerDegreesUnclamped(q).y));
  // At gimbal lock the turn about the vertical lands in the first angle.
  const Vector3 locked = CE::ToEulerDegrees(FromAngles(0, -90, 40));  // near the lock
  EXPECT_NEAR(locked.y, -90, 0.05f);
}

TEST(CommonExtensionsRotationTest, SplineSegmentIndices) {
  struct Row {
    int n;
    float t;
    CE::SplineIndices want;
  };
  const Row rows[] = {
      {10, 0.25f, {1, 2, 3, 4, 0.5f}},
      {10, 1.0f, {9, 9, 9, 9, 0}},
      {10, 0.0f, {0, 0, 1, 2, 0}},
      {10, 0.95f, {8, 9, 9, 9, 0.5f}},
      {0, 0.5f, {0, -1, -1, -1, 0}},  // the upper bound -1 applies after the lower one
      {4, 0.5f, {1, 2, 3, 3, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.n) + " " + std::to_string(r.t));
    const CE::SplineIndices s = CE::SplineSegment(r.n, r.t);
    EXPECT_EQ(s.i0, r.want.i0);
    EXPECT_EQ(s.i1, r.want.i1);
    EXPECT_EQ(s.i2, r.want.i2);
    EXPECT_EQ(s.i3, r.want.i3);
    EXPECT_NEAR(s.t, r.want.t, 1e-5f);
  }
}

// A parameter made from a zero-length duration (NaN or infinite) or far outside [0, 1] must still
// give indices inside the point list, without overflowing on the way.
TEST(CommonExtensionsRotationTest, SplineSegmentOfAnUnusableParameterStaysInRange) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Row {
    float t;
    int32_t i0, i1, i2, i3;
  };
  const Row rows[] = {
      {nan, 0, 0, 1, 2},  // as at the start
      {inf, 9, 9, 9, 9},   {-inf, 0, 0, 0, 0}, {3e9f, 9, 9, 9, 9}, {-3e9f, 0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.t);
    const CE::SplineIndices s = CE::SplineSegment(10, r.t);
    EXPECT_EQ(s.i0, r.i0);
    EXPECT_EQ(s.i1, r.i1);
    EXPECT_EQ(s.i2, r.i2);
    EXPECT_EQ(s.i3, r.i3);
  }
}

TEST(CommonExtensionsRotationTest, PositionSplines) {
  const Vector3 p0{0, 0, 0}, p1{1, 2, 0}, p2{3, 2, 1}, p3{4, 0, 1};
  EXPECT_TRUE(Near(CE::CatmullRom(p0, p1, p2, p3, 0), p1, 0));
  EXPECT_TRUE(Near(CE::CatmullRom(p0, p1, p2, p3, 1), p2, kPosTol));
  EXPECT_TRUE(Near(CE::Hermite(p0, p1, {5, 0, 0}, {0, 5, 0}, 0), p0, 0));
  EXPECT_TRUE(Near(CE::Hermite(p0, p1, {5, 0, 0}, {0, 5, 0}, 1), p1, kPosTol));
  // Catmull-Rom is the Hermite curve with tangents half the neighbour differences.
  for (float t : {0.2f, 0.5f, 0.9f}) {
    EXPECT_TRUE(Near(CE::CatmullRom(p0, p1, p2, p3, t),
                     CE::Hermite(p1, p2, 0.5f * (p2 - p0), 0.5f * (p3 - p1), t), kPosTol));
  }
}

TEST(CommonExtensionsRotationTest, RotationVectorsRoundTrip) {
  const Quaternion table[] = {
      Quaternion::AngleAxis(10, {0, 1, 0}), Quaternion::AngleAxis(90, {1, 1, 0}),
      Quaternion::AngleAxis(170, {-1, 2, 0.5f}), Quaternion::Euler(40, -20, 10)};
  for (const Quaternion& q : table) {
    SCOPED_TRACE(q.ToString());
    const Vector3 v = CE::RotationToVector(q);
    float angle;
    Vector3 axis;
    q.ToAngleAxis(angle, axis);
    EXPECT_NEAR(v.magnitude(), angle * 0.017453292f, 1e-4f);  // length = angle in radians
    EXPECT_TRUE(SameRotation(CE::VectorToRotation(v), q));
  }
  EXPECT_TRUE(SameRotation(CE::VectorToRotation({0.0005f, 0, 0}), Quaternion::identity, 1e-6f));
  // A unit quaternion whose w rounds past 1 gives a finite (tiny) vector, not NaN.
  const Vector3 v = CE::RotationToVector({1e-4f, 0, 0, 1.0000001f});
  EXPECT_FALSE(std::isnan(v.x));
  EXPECT_NEAR(v.x, 2e-4f, 1e-6f);
  const Vector3 w = CE::RotationToVector({0, 0, 0, -1.0000001f});
  EXPECT_FALSE(std::isnan(w.x) || std::isnan(w.y) || std::isnan(w.z));
  EXPECT_TRUE(SameRotation(CE::PositiveHemisphere({0, 0.6f, 0, -0.8f}), {0, -0.6f, 0, 0.8f}, 1e-6f));
}

TEST(CommonExtensionsRotationTest, RotationSplinesInterpolateEvenTurns) {
  const Vector3 axis = Vector3{1, 2, -1}.normalized();
  auto at = [&](float degrees) { return Quaternion::AngleAxis(degrees, axis); };
  // Keys 30 degrees apart: the spline through them turns evenly.
  for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
    SCOPED_TRACE(t);
    EXPECT_TRUE(SameRotation(CE::RotationCatmullRom(at(0), at(30), at(60), at(90), t), at(30 + 30 * t),
                             1e-6f));
    EXPECT_TRUE(SameRotation(CE::RotationSpline(at(0), at(30), at(60), at(90), t), at(30 + 30 * t),
                             1e-6f));
  }
  // Equal keys stay put; a negated neighbour (same rotation) changes nothing.
  const Quaternion q = Quaternion::Euler(10, 80, -30);
  const Quaternion negQ{-q.x, -q.y, -q.z, -q.w};
  for (float t : {0.0f, 0.4f, 1.0f}) {
    EXPECT_TRUE(SameRotation(CE::RotationCatmullRom(q, q, q, q, t), q, 1e-6f));
    EXPECT_TRUE(SameRotation(CE::RotationCatmullRom(at(0), at(30), negQ, q, t),
                             CE::RotationCatmullRom(at(0), at(30), q, q, t), 1e-6f));
  }
  // Hermite with zero tangents eases symmetrically: halfway in angle at t = 0.5.
  EXPECT_TRUE(SameRotation(CE::RotationHermite(at(10), at(50), Vector3::zero, Vector3::zero, 0.5f),
                           at(30), 1e-6f));
}

TEST(CommonExtensionsRotationTest, SplitSwingTwist) {
  struct Row {
    Quaternion q;
    Vector3 axis;
  };
  const Row rows[] = {
      {Quaternion::Euler(30, 40, 50), {0, 1, 0}},
      {Quaternion::AngleAxis(-120, {0, 0, 1}), {0, 0, 2}},  // the axis need not be unit length
      {Quaternion::Euler(-70, 15, 100), {1, 0, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.q.ToString());
    Quaternion swing, twist;
    CE::SplitSwingTwist(r.q, r.axis, swing, twist);
    EXPECT_TRUE(SameRotation(swing * twist, r.q));
    EXPECT_TRUE(Near(twist * r.axis.normalized(), r.axis.normalized(), 1e-5f));
  }
  // A rotation about the twist axis itself is all twist.
  const Quaternion pure = Quaternion::AngleAxis(-120, {0, 0, 1});
  Quaternion pureSwing, pureTwist;
  CE::SplitSwingTwist(pure, {0, 0, 1}, pureSwing, pureTwist);
  EXPECT_TRUE(SameRotation(pureTwist, pure));
  EXPECT_TRUE(SameRotation(pureSwing, Quaternion::identity));
  // A rotation axis perpendicular to the twist axis, or a zero axis: no twist at all.
  for (const Vector3& axis : {Vector3{0, 1, 0}, Vector3{0, 0, 0}}) {
    const Quaternion q = Quaternion::AngleAxis(40, {1, 0, 0});
    Quaternion swing, twist;
    CE::SplitSwingTwist(q, axis, swing, twist);
    EXPECT_EQ(twist, Quaternion::identity);
    EXPECT_TRUE(SameRotation(swing, q, 1e-6f));
  }
}

TEST(CommonExtensionsRotationTest, HandednessFlipsMirrorWholePoses) {
  const Quaternion rotations[] = {Quaternion::Euler(10, 20, 30), Quaternion::AngleAxis(75, {1, -2, 3}),
                                  Quaternion::identity};
  const Vector3 points[] = {{1, 0, 0}, {0.5f, -2, 3}};
  for (const Quaternion& q : rotations) {
    for (const Vector3& p : points) {
      // Mirroring a pose and then applying it equals applying it and then mirroring.
      EXPECT_TRUE(Near(CE::MirrorRotation(q) * CE::MirrorPosition(p), CE::MirrorPosition(q * p),
                       1e-5f));
      EXPECT_TRUE(Near(CE::MirrorXRotation(q) * CE::MirrorX(p), CE::MirrorPositionX(q * p), 1e-5f));
      Vector3 pa = p, pb = p;
      Quaternion qa = q, qb = q;
      CE::FlipSignBitsRef3(pa, qa);
      CE::FlipSignBitsRef4(pb, qb);
      EXPECT_TRUE(Near(pa, CE::MirrorPosition(p), 0));
      EXPECT_TRUE(SameRotation(qa, qb, 1e-6f));  // (x, -y, -z, w) and (-x, y, z, -w) agree
      CE::MirrorPoseInPlace(pa, qa);
      CE::UnmirrorPoseInPlace(pa, qa);
      CE::MirrorPoseInPlace(pa, qa);
      EXPECT_TRUE(Near(pa, p, 0));
      EXPECT_TRUE(SameRotation(qa, q, 1e-6f));
    }
  }
  EXPECT_TRUE(Near(CE::MirrorPosition(CE::MirrorPosition({1, 2, 3})), {1, 2, 3}, 0));
  float f = 2;
  CE::FlipSignBitRef(f);
  EXPECT_EQ(f, -2);
  const Quaternion aboutX = Quaternion::AngleAxis(30, {1, 0, 0});
  EXPECT_TRUE(SameRotation(CE::MirrorRotation(aboutX), aboutX, 1e-6f));
  EXPECT_TRUE(SameRotation(CE::UnmirrorRotation(Quaternion::AngleAxis(30, {0, 1, 0})),
                           Quaternion::AngleAxis(-30, {0, 1, 0}), 1e-7f));
}

}  // namespace
}  // namespace appweave
