/*
 * Checks the pure angle math behind the finger and thumb chains. Joint rotations are measured
 * against a rest rotation, split into angles about a bend axis, clamped to limits and composed
 * again. The tests build a rotation from known angles, pass it through these functions and read
 * the angles back, so composing and splitting must agree on the axis. Mirrored chains use the same
 * limits negated and swapped. The last test covers how flat joint lists are cut into root and
 * child lists.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "app/ik/ChainGeometryMath.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::Quaternion;
using engine::Vector3;
using CGM = ChainGeometryMath;
using test_support::Near;
using test_support::SameRotation;

constexpr float kAngleTolerance = 1e-3f;  // degrees

// Stricter than SameRotation: it tells q from -q, though both are the same rotation, and sees a
// change in the last bit.
bool BitEqual(Quaternion a, Quaternion b) { return std::memcmp(&a, &b, sizeof(Quaternion)) == 0; }

// A rest turned on all three axes, so a function that forgot to take the rest out would give wrong
// angles.
const Quaternion kRest = Quaternion::Euler(10.0f, -20.0f, 35.0f);

TEST(ChainGeometryMath, HingeAngleIsSignedAndWrapsIntoHalfTurn) {
  const Vector3 k = Vector3(0.3f, -0.4f, 0.866f).normalized();
  struct Case {
    float turn;
    Vector3 axis;
    float expected;
  };
  // Angles come back within half a turn: 200 reads as 200 - 360 = -160. Negating the axis negates
  // the angle.
  const Case cases[] = {{0.0f, k, 0.0f}, {30.0f, k, 30.0f}, {30.0f, -k, -30.0f}, {200.0f, k, -160.0f},
                        {-179.0f, k, -179.0f}};
  for (const Case& c : cases) {
    // The turn is multiplied on the right, so its axis is in the rest rotation's own frame.
    const Quaternion q = kRest * CGM::AngleAxis(k, c.turn);
    EXPECT_NEAR(CGM::HingeAngle(q, kRest, c.axis), c.expected, kAngleTolerance) << c.turn;
  }
  // Only the part about the axis counts.
  const Vector3 side = Vector3::Cross(k, Vector3::up).normalized();
  // The 5 degrees go about an axis perpendicular to k and must hardly show in the 40 read about k.
  const Quaternion mixed = kRest * CGM::AngleAxis(k, 40.0f) * CGM::AngleAxis(side, 5.0f);
  EXPECT_NEAR(CGM::HingeAngle(mixed, kRest, k), 40.0f, 0.5f);
}

TEST(ChainGeometryMath, RotationVectorsRoundTripWithinAHalfTurn) {
  for (const Vector3 v : {Vector3(10.0f, -20.0f, 30.0f), Vector3(0.0f, 179.0f, 0.0f), Vector3(-1e-3f, 0.0f, 0.0f)}) {
    EXPECT_TRUE(Near(CGM::ToRotationVector(CGM::FromRotationVector(v)), v, 1e-3f));
  }
  // Past half a turn the shorter way round is returned: 190 - 360 = -170.
  EXPECT_TRUE(Near(CGM::ToRotationVector(CGM::FromRotationVector({0.0f, 0.0f, 190.0f})), {0.0f, 0.0f, -170.0f}, 1e-3f));
  // Too small an angle to give a usable axis yields exactly identity.
  EXPECT_TRUE(BitEqual(CGM::FromRotationVector({1e-7f, 0.0f, 0.0f}), Quaternion::identity));
  EXPECT_EQ(CGM::ToRotationVector(Quaternion::identity), Vector3::zero);
  // q and -q are one rotation.
  const Quaternion q = CGM::FromRotationVector({0.0f, 50.0f, 0.0f});
  EXPECT_TRUE(Near(CGM::ToRotationVector({-q.x, -q.y, -q.z, -q.w}), {0.0f, 50.0f, 0.0f}, 1e-3f));
}

TEST(ChainGeometryMath, BendAxisFallsBackToForward) {
  // A chain along forward: the forward axis has no perpendicular part, so forward itself.
  EXPECT_EQ(CGM::ForwardPerpendicular({0.0f, 0.0f, 1.0f}), Vector3(0.0f, 0.0f, 1.0f));
  EXPECT_EQ(CGM::BendAxis({0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}), Vector3(0.0f, 0.0f, 1.0f));
  // A finger along x bends about z.
  EXPECT_TRUE(Near(CGM::BendAxis({1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}), {0.0f, 0.0f, 1.0f}));
  // A segment tilted off the chain: the axis is perpendicular to both.
  const Vector3 d = Vector3(1.0f, 0.0f, 0.3f).normalized();
  const Vector3 axis = CGM::BendAxis(d, {1.0f, 0.0f, 0.0f});
  EXPECT_NEAR(Vector3::Dot(axis, d), 0.0f, 1e-6f);
  EXPECT_NEAR(axis.magnitude(), 1.0f, 1e-6f);
  // Parallel vectors have a zero cross product, and the second argument comes back as it is. Its
  // length here is 2, so callers cannot count on a unit vector in this case.
  EXPECT_EQ(CGM::NormalizedCross({1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}), Vector3(2.0f, 0.0f, 0.0f));
}

TEST(ChainGeometryMath, RootSplitsIntoFlexionSpreadAndTwistAndBack) {
  const Vector3 d{1.0f, 0.0f, 0.0f};
  const Vector3 c{1.0f, 0.0f, 0.0f};
  // DecomposeRoot is given d and c rather than k, so k must be built from the same two vectors or
  // the angles would not match.
  const Vector3 k = CGM::BendAxis(d, c);
  // Three different values, one of them negative, so that swapped angles or a lost sign would
  // show.
  const Quaternion q = CGM::ComposeRoot(kRest, d, k, 35.0f, -12.0f, 8.0f);
  const CGM::RootAngles a = CGM::DecomposeRoot(q, kRest, d, c);
  EXPECT_NEAR(a.Flexion, 35.0f, kAngleTolerance);
  EXPECT_NEAR(a.Spread, -12.0f, kAngleTolerance);
  EXPECT_NEAR(a.Twist, 8.0f, kAngleTolerance);
}

TEST(ChainGeometryMath, RootGuessKeepsAPoseInsideTheLimitsBitForBit) {
  const Vector3 d{-1.0f, 0.0f, 0.0f};
  const Vector3 k = CGM::BendAxis(d, d);
  // Spread 50 is beyond SpreadLimit 30, which the guess never clamps.
  const Quaternion q = CGM::ComposeRoot(kRest, d, k, 40.0f, 50.0f, 5.0f);
  // Nothing needs clamping here, so the input must come back untouched. Splitting and composing it
  // again could change the last bits.
  EXPECT_TRUE(BitEqual(CGM::FingerRootGuess(ChainGeometryParams::Default, false, q, kRest, d, d), q));
  // A twist beyond the limit is clamped; the spread stays.
  const Quaternion twisted = CGM::ComposeRoot(kRest, d, k, 40.0f, 10.0f, 25.0f);
  const CGM::RootAngles a =
      CGM::DecomposeRoot(CGM::FingerRootGuess(ChainGeometryParams::Default, false, twisted, kRest, d, d), kRest, d, d);
  // 25 is cut to the twist limit of 15, while the other two angles survive the split and
  // recomposition.
  EXPECT_NEAR(a.Twist, 15.0f, kAngleTolerance);
  EXPECT_NEAR(a.Flexion, 40.0f, kAngleTolerance);
  EXPECT_NEAR(a.Spread, 10.0f, kAngleTolerance);
}

TEST(ChainGeometryMath, MirroredRootFlexionRangeIsMinusNinetyToFortyFive) {
  const Vector3 d{1.0f, 0.0f, 0.0f};
  const Vector3 k = CGM::BendAxis(d, d);
  // The plain range [-45, 90] mirrors to [-90, 45], so 60 is cut to 45 and -100 to -90. The last
  // two lie inside and stay.
  const std::pair<float, float> cases[] = {{60.0f, 45.0f}, {-100.0f, -90.0f}, {30.0f, 30.0f}, {-80.0f, -80.0f}};
  for (const auto& [flexion, expected] : cases) {
    const Quaternion q = CGM::ComposeRoot(kRest, d, k, flexion, 0.0f, 0.0f);
    const Quaternion guess = CGM::FingerRootGuess(ChainGeometryParams::Default, true, q, kRest, d, d);
    EXPECT_NEAR(CGM::DecomposeRoot(guess, kRest, d, d).Flexion, expected, kAngleTolerance) << flexion;
  }
  float lo = 0.0f;
  float hi = 0.0f;
  // The two bounds are negated and also swapped. Negating alone would give 45 and -90, a range
  // with its low end above its high end.
  CGM::SetLimits(true, lo, hi, -45.0f, 90.0f);
  EXPECT_EQ(lo, -90.0f);
  EXPECT_EQ(hi, 45.0f);
}

TEST(ChainGeometryMath, ChildGuessesArePureClampedHinges) {
  const Vector3 c{1.0f, 0.0f, 0.0f};
  const Vector3 k = CGM::ForwardPerpendicular(c);
  const Vector3 off = Vector3::up;
  // 130 is over the middle joint's upper limit of 110, and the 4 degrees about another axis must
  // vanish, because the guess is a turn about the hinge alone.
  const Quaternion middle = kRest * CGM::AngleAxis(k, 130.0f) * CGM::AngleAxis(off, 4.0f);
  // Below the unmirrored lower limit of -15 for the distal joint.
  const Quaternion distal = kRest * CGM::AngleAxis(k, -30.0f);
  const CGM::ChildGuesses g =
      CGM::FingerChildGuesses(ChainGeometryParams::Default, false, middle, kRest, c, distal, kRest, c);
  EXPECT_TRUE(SameRotation(g.Middle, kRest * CGM::AngleAxis(k, 110.0f)));
  EXPECT_TRUE(SameRotation(g.Distal, kRest * CGM::AngleAxis(k, -15.0f)));
  // Mirrored: the right hand's middle range is [-110, 25].
  const CGM::ChildGuesses m = CGM::FingerChildGuesses(ChainGeometryParams::Default, true,
                                                      kRest * CGM::AngleAxis(k, 40.0f), kRest, c, distal, kRest, c);
  EXPECT_NEAR(CGM::HingeAngle(m.Middle, kRest, k), 25.0f, kAngleTolerance);
  // The same -30 that was cut to -15 above is inside the mirrored range and stays.
  EXPECT_NEAR(CGM::HingeAngle(m.Distal, kRest, k), -30.0f, kAngleTolerance);
}

TEST(ChainGeometryMath, ThumbPlaneNormalAndInPlaneClamp) {
  // The normal is (0, -sin a, cos a): for 65 degrees 0.9063 and 0.4226. Adding 180 degrees flips
  // it.
  EXPECT_TRUE(Near(CGM::PlaneNormal(65.0f), {0.0f, -0.9063f, 0.4226f}, 1e-4f));
  EXPECT_TRUE(Near(CGM::PlaneNormal(245.0f), {0.0f, 0.9063f, -0.4226f}, 1e-4f));
  const Vector3 n = CGM::PlaneNormal(65.0f);
  // A bone along the normal hinges about the normal itself; -20 clamps to 0 in [0, 90].
  const Quaternion q = kRest * CGM::AngleAxis(n, -20.0f);
  EXPECT_TRUE(SameRotation(CGM::ClampHingeInPlane(q, kRest, n, n, 0.0f, 90.0f), kRest));
  const Quaternion inside = kRest * CGM::AngleAxis(n, 50.0f);
  // 50 lies within [0, 90], so the rotation passes through unchanged.
  EXPECT_TRUE(SameRotation(CGM::ClampHingeInPlane(inside, kRest, {1.0f, 0.0f, 0.0f}, n, 0.0f, 90.0f), inside));
}

TEST(ChainGeometryMath, ChainListsFromAFingerList) {
  // The stale 99 shows that the lists are cleared, not appended to.
  std::vector<int32_t> roots{99};
  std::vector<int32_t> children;
  // Five digits of three joints each. The first three belong to the thumb, so the finger chains
  // begin at 35.
  const std::vector<int32_t> fifteen{32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46};
  CGM::AddFingerChains(fifteen, roots, children);
  EXPECT_EQ(roots, (std::vector<int32_t>{35, 38, 41, 44}));
  EXPECT_EQ(children, (std::vector<int32_t>{36, 37, 39, 40, 42, 43, 45, 46}));
  // With 13 entries the last finger has only joint 44, so it is dropped and the roots are 35, 38
  // and 41.
  CGM::AddFingerChains(std::span(fifteen).first(13), roots, children);
  EXPECT_EQ(roots.size(), 3u) << "a finger needs all three joints";
  CGM::AddThumbChain(std::span(fifteen).first(2), roots, children);
  // Two thumb joints make no chain, but the entries left from the call before must still be gone.
  EXPECT_TRUE(roots.empty() && children.empty());
  CGM::AddThumbChain(fifteen, roots, children);
  EXPECT_EQ(roots, (std::vector<int32_t>{32}));
  EXPECT_EQ(children, (std::vector<int32_t>{33, 34}));
}

}  // namespace
}  // namespace appweave
