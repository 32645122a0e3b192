/*
 * Tests the limb solver and the planar geometry helpers on cases simple enough to work out by
 * hand. The solver takes world matrices for root, mid and end, with an optional tip, and rewrites
 * them in place: the root keeps its position, the mid joint bends about the hinge, and the last
 * matrix goes to the target. Anything needed from the old pose must therefore be saved before the
 * call. The planar helpers use a root angle and a bend measured from the upper bone.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "app/foundation/Errors.h"
#include "app/ik/IkRig.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using test_support::Near;

constexpr float kMetres = 1e-4f;  // 0.1 mm
constexpr float kRadians = 1e-5f;
constexpr float kPi = 3.1415927f;

// A straight leg with its root at height 1 and two bones of 0.5, so it reaches exactly 1.0. No
// matrix has a rotation, which lets positions be read off directly.
std::array<Matrix4x4, 3> VerticalLeg() {
  return {Matrix4x4::Translate({0.0f, 1.0f, 0.0f}), Matrix4x4::Translate({0.0f, 0.5f, 0.0f}),
          Matrix4x4::Translate({0.0f, 0.0f, 0.0f})};
}

TEST(LimbCore, BendsTheMidJointTowardPlusZAndPutsTheEndOnTheTarget) {
  std::array<Matrix4x4, 3> chain = VerticalLeg();
  const Matrix4x4 oldMid = chain[1];
  const Vector3 oldEnd = chain[2].GetPosition();
  const Matrix4x4 target = Matrix4x4::Translate({0.0f, 0.1f, 0.0f});
  IkRig::SolveLimbChain(chain, false, {1.0f, 0.0f, 0.0f}, target);

  // The target is 0.9 from the root and the bones are equal, so the mid joint sits halfway, at 1 -
  // 0.45 = 0.55, and moves out by sqrt(0.5² - 0.45²) = 0.2179. The hinge along +x sends it toward
  // +z.
  EXPECT_TRUE(Near(chain[1].GetPosition(), {0.0f, 0.55f, 0.2179f}, kMetres));
  // The mid bone carries the end's old offset exactly onto the target.
  EXPECT_TRUE(Near(chain[1].MultiplyPoint3x4(oldMid.inverse().MultiplyPoint3x4(oldEnd)), {0.0f, 0.1f, 0.0f}, kMetres));
  EXPECT_EQ(chain[2], target);
  EXPECT_TRUE(Near(chain[0].GetPosition(), {0.0f, 1.0f, 0.0f}, kMetres));
}

TEST(LimbCore, OutOfReachTargetHangsTheLimbStraightTowardIt) {
  std::array<Matrix4x4, 3> chain = VerticalLeg();
  // The target is 1.5 from the root, beyond the reach of 1.0. The turn of 30 degrees shows that
  // the end takes the target's whole matrix and not just its position.
  const Matrix4x4 target = Matrix4x4::TRS({0.0f, -0.5f, 0.0f}, Quaternion::Euler(0, 30, 0), Vector3::one);
  IkRig::SolveLimbChain(chain, false, {1.0f, 0.0f, 0.0f}, target);
  EXPECT_TRUE(Near(chain[1].GetPosition(), {0.0f, 0.5f, 0.0f}, kMetres));
  // The root points straight down: its y axis maps (0, -0.5, 0) of the mid onto the mid.
  EXPECT_TRUE(Near(chain[0].MultiplyVector({0.0f, -0.5f, 0.0f}), {0.0f, -0.5f, 0.0f}, kMetres));
  EXPECT_EQ(chain[2], target);
}

TEST(LimbCore, ReachesSideTargetsAndKeepsBoneLengths) {
  // These lie about 0.68, 0.41 and 0.81 from the root, all within reach, so both bones must keep
  // their 0.5.
  for (const Vector3 t : {Vector3(0.3f, 0.4f, 0.1f), Vector3(-0.2f, 0.8f, 0.3f), Vector3(0.0f, 0.3f, -0.4f)}) {
    std::array<Matrix4x4, 3> chain = VerticalLeg();
    IkRig::SolveLimbChain(chain, false, {1.0f, 0.0f, 0.0f}, Matrix4x4::Translate(t));
    const Vector3 root = chain[0].GetPosition();
    const Vector3 mid = chain[1].GetPosition();
    EXPECT_NEAR((mid - root).magnitude(), 0.5f, kMetres);
    EXPECT_NEAR((t - mid).magnitude(), 0.5f, kMetres) << "the mid joint lies one bone length from the target";
  }
}

TEST(LimbCore, TipIsCarriedOntoTheTarget) {
  std::array<Matrix4x4, 4> chain{Matrix4x4::Translate({0.0f, 1.0f, 0.0f}), Matrix4x4::Translate({0.0f, 0.5f, 0.0f}),
                                 Matrix4x4::Translate({0.0f, 0.0f, 0.0f}), Matrix4x4::Translate({0.0f, 0.0f, 0.1f})};
  const Matrix4x4 target = Matrix4x4::Translate({0.0f, 0.3f, 0.2f});
  // With the tip flag set the target is meant for the fourth matrix. The end lies 0.1 behind the
  // tip along z, so it has to stop at z = 0.1 for the tip to arrive at 0.2.
  IkRig::SolveLimbChain(chain, true, {1.0f, 0.0f, 0.0f}, target);
  EXPECT_TRUE(Near(chain[3].GetPosition(), {0.0f, 0.3f, 0.2f}, kMetres));
  EXPECT_TRUE(Near(chain[2].GetPosition(), {0.0f, 0.3f, 0.1f}, kMetres));
}

TEST(LimbCore, DegenerateHingeLeavesTheChainUnbentWithoutNaN) {
  struct Case {
    const char* name;
    Vector3 hinge;
  };
  // The target is 0.7 from the root, near enough to need a bend, but neither hinge gives a
  // direction to bend in: the cross product with the target line is zero. The mid joint stays at
  // 0.5.
  for (const Case c : {Case{"zero hinge", Vector3::zero}, Case{"hinge along the target line", {0.0f, -1.0f, 0.0f}}}) {
    std::array<Matrix4x4, 3> chain = VerticalLeg();
    const Matrix4x4 target = Matrix4x4::Translate({0.0f, 0.3f, 0.0f});
    IkRig::SolveLimbChain(chain, false, c.hinge, target);
    EXPECT_TRUE(Near(chain[1].GetPosition(), {0.0f, 0.5f, 0.0f}, kMetres)) << c.name;
    EXPECT_EQ(chain[2], target) << c.name;
  }
  // A target at the root: no direction to swing to or bend in.
  std::array<Matrix4x4, 3> chain = VerticalLeg();
  IkRig::SolveLimbChain(chain, false, {1.0f, 0.0f, 0.0f}, Matrix4x4::Translate({0.0f, 1.0f, 0.0f}));
  for (const Matrix4x4& m : chain) {
    // Normalizing a direction of zero length could put NaN anywhere in a matrix, so all 16
    // elements are checked.
    for (int e = 0; e < 16; ++e) EXPECT_TRUE(std::isfinite(m[e]));
  }
}

TEST(LimbCore, ShortChainIsAnIndexError) {
  std::array<Matrix4x4, 3> chain = VerticalLeg();
  // A chain needs three matrices, or four when the tip is used; the second call fails with the
  // same three that suffice without a tip.
  EXPECT_THROW(IkRig::SolveLimbChain(std::span(chain).first(2), false, Vector3::right, Matrix4x4::identity),
               IndexError);
  EXPECT_THROW(IkRig::SolveLimbChain(chain, true, Vector3::right, Matrix4x4::identity), IndexError);
}

TEST(LimbCore, PlanarTwoBoneCases) {
  struct Case {
    const char* name;
    Vector2 target;
    float upper, lower;
    bool bendNegative, clampReach;
    bool ok;
    float root, bend;
  };
  // For the target (1, 1) with unit bones there are two solutions. With a negative bend the upper
  // bone points straight up and the lower one turns back by 90 degrees, passing through (0, 1).
  // With a positive bend the upper bone lies along x and the path goes through (1, 0).
  const Case cases[] = {
      {"straight reach", {2.0f, 0.0f}, 1.0f, 1.0f, true, true, true, 0.0f, 0.0f},
      {"beyond reach, no clamp", {3.0f, 0.0f}, 1.0f, 1.0f, true, false, false, 0.0f, 0.0f},
      {"beyond reach, clamped", {3.0f, 0.0f}, 1.0f, 1.0f, true, true, true, 0.0f, 0.0f},
      {"bone of no length", {1.0f, 0.0f}, 1e-6f, 1.0f, true, true, false, 0.0f, 0.0f},
      {"right angle, negative bend", {1.0f, 1.0f}, 1.0f, 1.0f, true, true, true, kPi / 2.0f, -kPi / 2.0f},
      {"right angle, positive bend", {1.0f, 1.0f}, 1.0f, 1.0f, false, true, true, 0.0f, kPi / 2.0f},
  };
  for (const Case& c : cases) {
    // Starts at 9 so that the zeros expected from refused cases prove both outputs are written
    // even when the result is false.
    float root = 9.0f;
    float bend = 9.0f;
    EXPECT_EQ(IkRig::SolveTwoBone2D(c.target, c.upper, c.lower, root, bend, c.bendNegative, c.clampReach), c.ok)
        << c.name;
    EXPECT_NEAR(root, c.root, kRadians) << c.name;
    EXPECT_NEAR(bend, c.bend, kRadians) << c.name;
  }
}

TEST(LimbCore, ForwardKinematicsInvertsThePlanarSolve) {
  // With bones of 0.6 and 0.5 the reachable distances run from 0.1 to 1.1. These targets lie at
  // about 0.73, 0.95 and 0.51, so the solve succeeds with clamping off.
  for (const Vector2 t : {Vector2(0.7f, 0.2f), Vector2(-0.3f, 0.9f), Vector2(0.1f, -0.5f)}) {
    float root = 0.0f;
    float bend = 0.0f;
    ASSERT_TRUE(IkRig::SolveTwoBone2D(t, 0.6f, 0.5f, root, bend, true, false));
    Vector2 mid;
    Vector2 end;
    IkRig::TwoBoneForward2D(mid, end, 0.6f, 0.5f, root, bend);
    EXPECT_NEAR(end.x, t.x, kMetres);
    EXPECT_NEAR(end.y, t.y, kMetres);
  }
}

TEST(LimbCore, WrapAngle) {
  // The range includes -pi but not pi, so pi itself wraps round to -pi.
  EXPECT_FLOAT_EQ(IkRig::WrapAngle(kPi), -kPi);
  EXPECT_FLOAT_EQ(IkRig::WrapAngle(-kPi), -kPi);
  EXPECT_FLOAT_EQ(IkRig::WrapAngle(4.0f), 4.0f - 6.2831855f);
  EXPECT_FLOAT_EQ(IkRig::WrapAngle(-7.0f), -7.0f + 6.2831855f);
  // Far out of range, where subtracting 2 pi is lost to rounding, it still ends in range.
  const float far = IkRig::WrapAngle(1e10f);
  EXPECT_GE(far, -kPi);
  EXPECT_LT(far, kPi);
  // Infinity has no equivalent angle and is handed back as it came.
  EXPECT_TRUE(std::isinf(IkRig::WrapAngle(INFINITY)));
}

// The arguments are the centre, a point on the line, its direction, the reference point and the
// radius. The direction need not have unit length: it is 2 long in the first two calls.
TEST(LimbCore, NearestLineSphereHit) {
  const Vector3 centre{0.0f, 0.0f, 0.0f};
  // A line along x through the centre meets the sphere at +-1; the one nearer the reference wins.
  EXPECT_TRUE(
      Near(IkRig::NearestLineSphereHit(centre, {-5.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, 1.0f),
           {1.0f, 0.0f, 0.0f}));
  EXPECT_TRUE(
      Near(IkRig::NearestLineSphereHit(centre, {-5.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {-3.0f, 0.0f, 0.0f}, 1.0f),
           {-1.0f, 0.0f, 0.0f}));
  // A line that misses gives its closest point.
  EXPECT_TRUE(Near(IkRig::NearestLineSphereHit(centre, {0.0f, 2.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, Vector3::zero, 1.0f),
                   {0.0f, 2.0f, 0.0f}));
}

}  // namespace
}  // namespace appweave
