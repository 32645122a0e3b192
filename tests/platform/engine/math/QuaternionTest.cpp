/*
 * Checks rotations held as quaternions: building them from Euler angles, axis and angle, a view
 * direction or two vectors, reading them back, blending and combining them. Since q and -q turn a
 * vector the same way, most results are compared as rotations or by the vectors they produce, not
 * by component. Euler results are also held against separate trigonometry in double, so a mistake
 * shared by construction and extraction can't hide. The look-rotation test swaps the process's
 * math log sink for a while to catch a warning.
 */
#include "platform/engine/math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/math/MathLog.h"
#include "tests/platform/engine/math/MathTestUtil.h"

namespace engine {
namespace {

using test::Near;
using test::SameRotation;

constexpr float kVecTol = 1e-5f;      // unit-vector components
constexpr float kAngleTolDeg = 2e-3f;  // degrees
constexpr double kPi = 3.14159265358979323846;

// Reference rotation by Euler angles, built independently as Ry * Rx * Rz in double.
Vector3 RotateByEulerReference(Vector3 eulerDeg, Vector3 v) {
  // Each stage feeds the next: z turns v, x turns that result and y turns the last. Double keeps
  // the rounding error here far below kVecTol. For (0, 90, 0) and +z, the first two stages change
  // nothing and the third gives x = sin(90) = 1, which is +x.
  const double x = eulerDeg.x * kPi / 180.0, y = eulerDeg.y * kPi / 180.0, z = eulerDeg.z * kPi / 180.0;
  // Rz
  double ax = std::cos(z) * v.x - std::sin(z) * v.y, ay = std::sin(z) * v.x + std::cos(z) * v.y, az = v.z;
  // Rx
  double bx = ax, by = std::cos(x) * ay - std::sin(x) * az, bz = std::sin(x) * ay + std::cos(x) * az;
  // Ry
  return {static_cast<float>(std::cos(y) * bx + std::sin(y) * bz), static_cast<float>(by),
          static_cast<float>(-std::sin(y) * bx + std::cos(y) * bz)};
}

TEST(QuaternionTest, EulerMatchesKnownEngineValues) {
  const Quaternion pitch = Quaternion::Euler(90.0f, 0.0f, 0.0f);
  // Compared exactly: the degree form must give the same bits as converting with this factor first
  // and calling the radian form.
  EXPECT_EQ(Quaternion::FromEulerRadians({90.0f * 0.017453292f, 0, 0}).x, pitch.x);
  EXPECT_NEAR(pitch.x, 0.70710677f, 1e-6f);
  EXPECT_NEAR(pitch.y, 0.0f, 1e-6f);
  EXPECT_NEAR(pitch.z, 0.0f, 1e-6f);
  EXPECT_NEAR(pitch.w, 0.70710677f, 1e-6f);

  struct Case {
    Vector3 euler;
    Vector3 input;
    Vector3 expected;
  };
  const std::vector<Case> cases = {
      {{0, 90, 0}, Vector3::forward, Vector3::right},  // yaw right turns forward to +x
      {{90, 0, 0}, Vector3::forward, Vector3::down},   // pitch 90 looks down
      {{0, 0, 90}, Vector3::right, Vector3::up},       // roll 90 lifts +x to +y
      {{0, -90, 0}, Vector3::forward, Vector3::left},
      {{0, 180, 0}, Vector3::right, Vector3::left},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.input, c.expected, kVecTol)) << c.euler.ToString();
  }
}

TEST(QuaternionTest, EulerAppliesZThenXThenY) {
  // The angles include negative ones, pitches past 90 and one at 89, close to gimbal lock. The
  // probes are the three axes and one vector with all components set, so a wrong sign or order
  // shows in at least one of them.
  const std::vector<Vector3> angles = {{30, 45, 60}, {-10, 200, 5}, {89, 10, -170}, {350, 10, 200}, {120, -75, 33}};
  const std::vector<Vector3> probes = {Vector3::right, Vector3::up, Vector3::forward, {0.3f, -0.5f, 0.8f}};
  for (const Vector3& e : angles) {
    const Quaternion q = Quaternion::Euler(e);
    EXPECT_NEAR(std::sqrt(Quaternion::Dot(q, q)), 1.0f, 1e-6f);
    for (const Vector3& v : probes) {
      EXPECT_TRUE(Near(q * v, RotateByEulerReference(e, v), kVecTol)) << e.ToString() << " on " << v.ToString();
    }
  }
}

TEST(QuaternionTest, EulerAnglesRoundTripAndStayInRange) {
  struct Case {
    Vector3 input;
    Vector3 expected;  // what eulerAngles reports
  };
  // Many angle triples describe one rotation, and these rows fix which one is reported. Pitch is
  // kept within 90 degrees of level and then wrapped, so -10 reads as 350. At pitch 90 the y and z
  // turns share an axis, so (90, 30, 20) collapses to y = 30 - 20 = 10 and z = 0.
  const std::vector<Case> cases = {
      {{0, 0, 0}, {0, 0, 0}},
      {{10, 20, 30}, {10, 20, 30}},
      {{-10, -20, -30}, {350, 340, 330}},
      {{45, 300, 170}, {45, 300, 170}},
      {{89, 10, 20}, {89, 10, 20}},
      {{90, 30, 0}, {90, 30, 0}},     // gimbal lock: z is 0, the turn goes to y
      {{90, 30, 20}, {90, 10, 0}},    // at x = 90 only y - z is defined
      {{-90, 30, 0}, {270, 30, 0}},
      {{180, 0, 0}, {0, 180, 180}},   // the same rotation with x in [-90, 90]
      {{360, 720, -360}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Quaternion q = Quaternion::Euler(c.input);
    const Vector3 e = q.eulerAngles();
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(e[i], 0.0f) << c.input.ToString();
      // The range is half-open: a full turn must read as 0, never as 360.
      EXPECT_LT(e[i], 360.0f) << c.input.ToString();
      // Compare on the circle so 359.999 and 0 count as close.
      EXPECT_NEAR(Mathf::DeltaAngle(e[i], c.expected[i]), 0.0f, 0.01f) << c.input.ToString() << " -> " << e.ToString();
    }
    // The reported angles must also rebuild the rotation, which is what callers who store and
    // reload them rely on.
    EXPECT_TRUE(SameRotation(Quaternion::Euler(e), q, kAngleTolDeg)) << c.input.ToString();
  }
}

TEST(QuaternionTest, EulerAnglesRoundTripOverAGridOfRotations) {
  // Every branch of the extraction (including near gimbal lock) must give angles that rebuild the
  // same rotation within float rounding.
  std::vector<float> pitches;
  // Steps of 7.7, 23 and 31 degrees avoid landing on the same round angles again and again. The
  // grid gives 47 pitches, 16 yaws and 12 rolls.
  for (float x = -180.0f; x <= 180.0f; x += 7.7f) pitches.push_back(x);
  // Pitches on both sides of +90 and -90, where the extraction changes method and rounding hurts
  // most.
  for (float x : {89.9f, 89.99f, 89.999f, 90.0f, 90.001f, -89.999f, -90.0f, -90.01f}) pitches.push_back(x);
  for (float x : pitches) {
    for (float y = -180.0f; y <= 180.0f; y += 23.0f) {
      for (float z = -180.0f; z <= 180.0f; z += 31.0f) {
        const Quaternion q = Quaternion::Euler(x, y, z);
        // ASSERT stops at the first bad triple, since the loops visit 55 * 16 * 12 = 10,560 of
        // them.
        ASSERT_TRUE(SameRotation(Quaternion::Euler(q.eulerAngles()), q, 5e-3f)) << x << ", " << y << ", " << z;
      }
    }
  }
}

TEST(QuaternionTest, AngleAxisAndBack) {
  EXPECT_TRUE(SameRotation(Quaternion::AngleAxis(90.0f, Vector3::up), Quaternion::Euler(0, 90, 0), kAngleTolDeg));
  // The axis need not be unit length.
  EXPECT_TRUE(SameRotation(Quaternion::AngleAxis(90.0f, {0, 5, 0}), Quaternion::Euler(0, 90, 0), kAngleTolDeg));
  // A zero axis has no direction to turn about, so the angle is ignored.
  EXPECT_EQ(Quaternion::AngleAxis(45.0f, Vector3::zero), Quaternion::identity);

  struct Case {
    float angle;
    Vector3 axis;
  };
  // Angles above 180 must come back as given with the axis unflipped: 270 about +z, not 90 about
  // -z. The axes are partly not unit length, and the result is compared with the normalised one.
  const std::vector<Case> cases = {
      {0.5f, {0, 1, 0}}, {45, {1, 2, 3}}, {179, {-1, 0, 0}}, {270, {0, 0, 1}}, {359, {0.6f, 0.8f, 0}}};
  for (const Case& c : cases) {
    float angle = -1.0f;
    Vector3 axis;
    Quaternion::AngleAxis(c.angle, c.axis).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, c.angle, 1e-3f);
    EXPECT_TRUE(Near(axis, c.axis.normalized(), 1e-4f)) << c.angle;
  }

  float radians = -1.0f;
  Vector3 radiansAxis;
  Quaternion::AngleAxis(270.0f, Vector3::back).ToAngleAxisRadians(radians, radiansAxis);
  EXPECT_NEAR(radians, 1.5f * Mathf::PI, 1e-5f);
  EXPECT_TRUE(Near(radiansAxis, Vector3::back, 1e-5f));

  float angle = -1.0f;
  Vector3 axis;
  // No turn means no axis, so a fixed one, +x, is returned instead of the result of dividing by
  // zero.
  Quaternion::identity.ToAngleAxis(angle, axis);
  EXPECT_EQ(angle, 0.0f);
  EXPECT_EQ(axis, Vector3::right);
}

// Messages collected by CaptureSink. The static vector outlives each test, so clear it before
// capturing.
std::vector<std::string>& CapturedLog() {
  static std::vector<std::string> messages;
  return messages;
}

// Copies the text into an owned string, so the entry stays valid whatever happens to the caller's
// buffer.
void CaptureSink(std::string_view message) { CapturedLog().emplace_back(message); }

TEST(QuaternionTest, LookRotation) {
  struct Case {
    Vector3 forward;
    Vector3 up;
    Quaternion expected;
  };
  const std::vector<Case> cases = {
      {Vector3::forward, Vector3::up, Quaternion::identity},
      {Vector3::right, Vector3::up, Quaternion::Euler(0, 90, 0)},
      {Vector3::back, Vector3::up, {0, 1, 0, 0}},
      {{0, 0, 7}, Vector3::right, Quaternion::Euler(0, 0, 270)},  // up rolls onto +x
      {Vector3::up, Vector3::up, Quaternion::Euler(270, 0, 0)},   // parallel up: shortest turn
      {Vector3::down, Vector3::up, Quaternion::Euler(90, 0, 0)},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(c.forward, c.up), c.expected, kAngleTolDeg))
        << c.forward.ToString() << " up " << c.up.ToString();
  }

  // Meaning: the rotation carries +z onto the view direction and keeps +y in the up half-plane.
  const Vector3 view{1, 2, -3};
  const Vector3 up{0.2f, 1, 0.1f};
  const Quaternion q = Quaternion::LookRotation(view, up);
  EXPECT_TRUE(Near(q * Vector3::forward, view.normalized(), kVecTol));
  // The up vector is a hint that fixes the roll: +x ends up perpendicular to it, while +y only
  // leans towards it, because up needn't be at right angles to the view.
  EXPECT_NEAR(Vector3::Dot(q * Vector3::right, up), 0.0f, kVecTol);
  EXPECT_GT(Vector3::Dot(q * Vector3::up, up), 0.0f);

  CapturedLog().clear();
  // The sink is process-wide. It is restored before the checks, as the ASSERT below can leave the
  // test early and would otherwise keep the capture installed.
  const MathLogSink previous = SetMathLogSink(&CaptureSink);
  const Quaternion zero = Quaternion::LookRotation(Vector3::zero);
  SetMathLogSink(previous);
  EXPECT_EQ(zero.x, 0.0f);
  EXPECT_EQ(zero.w, 1.0f);
  // ASSERT, because reading entry 0 of an empty vector would be undefined.
  ASSERT_EQ(CapturedLog().size(), 1u);
  EXPECT_EQ(CapturedLog()[0], "Look rotation viewing vector is zero");
}

TEST(QuaternionTest, FromToRotationTurnsFromOntoTo) {
  struct Case {
    Vector3 from;
    Vector3 to;
  };
  // Opposite vectors are the hard case: their cross product is zero and gives no axis. Nearly
  // opposite ones have a tiny cross product, whose rounding error grows when it is normalised.
  const std::vector<Case> cases = {
      {Vector3::forward, Vector3::right}, {{1, 2, 3}, {-3, 0.5f, 2}}, {Vector3::up, {0, 2, 0}},
      {Vector3::forward, Vector3::back},  {Vector3::up, Vector3::down}, {Vector3::right, Vector3::left},
      {{1, 1, 1}, {-1, -1, -1}},          {{0.3f, -0.2f, 0.9f}, {-0.3f, 0.2f, -0.9f}},
      {Vector3::right, {-1, 1e-4f, 0}},   {{0, 0, 1}, {2e-4f, -1e-4f, -1}}};  // nearly opposite
  for (const Case& c : cases) {
    const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
    EXPECT_NEAR(std::sqrt(Quaternion::Dot(q, q)), 1.0f, 1e-5f);
    EXPECT_TRUE(Near(q * c.from.normalized(), c.to.normalized(), 1e-5f))
        << c.from.ToString() << " -> " << c.to.ToString();
    const float expectedAngle = Vector3::Angle(c.from, c.to);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, q), expectedAngle, 0.05f);
    // A zero cross product means parallel, and a negative dot keeps just the opposite pairs, so up
    // to (0, 2, 0) is left out.
    if (Vector3::Cross(c.from, c.to) == Vector3::zero && Vector3::Dot(c.from, c.to) < 0.0f) {
      // Exactly opposite: half a turn about an axis perpendicular to from.
      float angle = 0.0f;
      Vector3 axis;
      q.ToAngleAxis(angle, axis);
      EXPECT_NEAR(angle, 180.0f, 1e-3f);
      // Any perpendicular axis is a correct answer, so the test doesn't demand a particular one.
      EXPECT_NEAR(Vector3::Dot(axis, c.from.normalized()), 0.0f, 1e-5f);
    }
  }
  EXPECT_EQ(Quaternion::FromToRotation(Vector3::zero, Vector3::up), Quaternion::identity);
}

TEST(QuaternionTest, SlerpAndLerpTakeTheShortArcAndClamp) {
  const Quaternion a = Quaternion::identity;
  const Quaternion b = Quaternion::Euler(0, 270, 0);  // short way is -90 about y
  // The same rotation as b with every sign flipped. Blending must look at the sign of the dot
  // product, or one of the two targets would go the long way round, through +135 instead of -45.
  const Quaternion bNeg{-b.x, -b.y, -b.z, -b.w};
  for (const Quaternion& target : {b, bNeg}) {
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, target, 0.5f), Quaternion::Euler(0, -45, 0), kAngleTolDeg));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, target, 0.5f), Quaternion::Euler(0, -45, 0), kAngleTolDeg));
    // t is clamped to 0..1: 2 stops at the target, and -1 below stays at the start.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, target, 2.0f), b, kAngleTolDeg));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, target, -1.0f), a, kAngleTolDeg));
  }
  // Slerp moves at constant angular speed; Lerp does not, but both stay unit length.
  const Quaternion far = Quaternion::Euler(0, 160, 0);
  for (float t : {0.1f, 0.25f, 0.7f}) {
    const Quaternion s = Quaternion::Slerp(a, far, t);
    const Quaternion l = Quaternion::Lerp(a, far, t);
    // At t = 0.25 the angle from the start must be 40 degrees, a quarter of 160.
    EXPECT_NEAR(Quaternion::Angle(a, s), 160.0f * t, 0.01f);
    EXPECT_NEAR(std::sqrt(Quaternion::Dot(l, l)), 1.0f, 1e-6f);
  }
  // Without the clamp the turn carries on past the target: 40 * 1.5 = 60 degrees.
  EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, Quaternion::Euler(0, 40, 0), 1.5f),
                           Quaternion::Euler(0, 60, 0), kAngleTolDeg));
  // The step is in degrees, not a fraction: 30 of the 160 are covered here, and a step of 500
  // stops at the target instead of passing it.
  EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(a, far, 30.0f), Quaternion::Euler(0, 30, 0), kAngleTolDeg));
  EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(a, far, 500.0f), far, kAngleTolDeg));
}

TEST(QuaternionTest, EqualityAndAngleThresholds) {
  // == is dot > 0.999999, i.e. within about 0.162 degrees, and sign-sensitive.
  EXPECT_TRUE(Quaternion::Euler(0, 0.15f, 0) == Quaternion::identity);
  // The dot product is the cosine of half the angle: cos(0.085 degrees) is about 0.9999989, just
  // under the limit, while 0.15 degrees gives about 0.9999991.
  EXPECT_FALSE(Quaternion::Euler(0, 0.17f, 0) == Quaternion::identity);
  EXPECT_FALSE((Quaternion{0, 0, 0, -1}) == Quaternion::identity);

  const Quaternion q = Quaternion::Euler(0, 90, 0);
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, q), 90.0f, 1e-3f);
  // Unlike ==, Angle ignores the overall sign, so -q is still 90 degrees away and not 270.
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, Quaternion{-q.x, -q.y, -q.z, -q.w}), 90.0f, 1e-3f);
  // Rotations that count as equal report exactly 0, so angles below about 0.16 degrees can't be
  // measured this way.
  EXPECT_EQ(Quaternion::Angle(Quaternion::identity, Quaternion::Euler(0, 0.15f, 0)), 0.0f);
}

TEST(QuaternionTest, ProductAppliesRightOperandFirst) {
  const Quaternion yaw = Quaternion::Euler(0, 90, 0);
  const Quaternion pitch = Quaternion::Euler(90, 0, 0);
  const Vector3 v{0.2f, 0.3f, 0.9f};
  // Pitch acts first: v becomes (0.2, -0.9, 0.3), and yaw turns that to (0.3, -0.9, -0.2). The
  // other order gives (0.9, 0.2, 0.3), far outside the tolerance of the next check.
  EXPECT_TRUE(Near((yaw * pitch) * v, yaw * (pitch * v), kVecTol));
  EXPECT_FALSE(Near((yaw * pitch) * v, pitch * (yaw * v), 1e-2f));
  EXPECT_TRUE(SameRotation(Quaternion::Inverse(yaw) * yaw, Quaternion::identity, kAngleTolDeg));
  EXPECT_TRUE(Near(Quaternion::Inverse(yaw) * (yaw * v), v, kVecTol));
}

}  // namespace
}  // namespace engine
