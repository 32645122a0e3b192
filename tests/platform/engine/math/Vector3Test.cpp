/*
 * Checks Vector3's arithmetic against hand-computed results, concentrating on the cut-offs and
 * degenerate inputs where a formula would otherwise divide by zero or have no unique answer. Most
 * tests make independent static calls; the damping test instead feeds position and velocity from
 * one step into the next. Where several answers would be valid, only length and perpendicularity
 * are checked.
 */
#include "platform/engine/math/Vector3.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "tests/platform/engine/math/MathTestUtil.h"

namespace engine {
namespace {

using test::Near;

// Slack for results that go through roots, divisions or trigonometry. Cases that must return an
// endpoint or the input itself pass 0 instead.
constexpr float kTol = 1e-5f;

TEST(Vector3Test, NormalisationCutsOffAtOneHundredThousandth) {
  struct Case {
    Vector3 input;
    Vector3 expected;
  };
  const std::vector<Case> cases = {
      {{3, 0, 4}, {0.6f, 0, 0.8f}},
      {{1e-5f, 0, 0}, Vector3::zero},       // length exactly at the threshold
      {{1.1e-5f, 0, 0}, {1, 0, 0}},         // just above it
      {{6e-6f, 6e-6f, 6e-6f}, {0.57735026f, 0.57735026f, 0.57735026f}},  // length 1.04e-5
      {Vector3::zero, Vector3::zero},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Near(c.input.normalized(), c.expected, kTol)) << c.input.ToString("E3");
    // The in-place form must agree with the copying one, so each case runs through both, including
    // those that collapse to zero.
    Vector3 inPlace = c.input;
    inPlace.Normalize();
    EXPECT_TRUE(Near(inPlace, c.expected, kTol));
  }
}

TEST(Vector3Test, EqualityIsSquaredDistanceBelowThreshold) {
  struct Case {
    Vector3 a;
    Vector3 b;
    bool equal;
  };
  // The squared differences of all components are summed before comparing: 3 × (5.7e-6)² is about
  // 9.75e-11, just under the limit. Near 1000 adjacent floats are about 6e-5 apart, so even the
  // tiny step in the last case is far too large to count as equal.
  const std::vector<Case> cases = {
      {{1, 2, 3}, {1, 2, 3}, true},
      {{0, 0, 0}, {9e-6f, 0, 0}, true},          // 8.1e-11 < 9.99999944e-11
      {{0, 0, 0}, {1e-5f, 0, 0}, false},         // exactly at the threshold is not equal
      {{0, 0, 0}, {5.7e-6f, 5.7e-6f, 5.7e-6f}, true},
      {{0, 0, 0}, {5.8e-6f, 5.8e-6f, 5.8e-6f}, false},  // 1.009e-10
      {{1000, 0, 0}, {1000.0001f, 0, 0}, false},  // absolute, not relative
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.a.ToString("E3") << " vs " << c.b.ToString("E3");
    EXPECT_EQ(c.a != c.b, !c.equal);
  }
}

TEST(Vector3Test, LeftHandedCrossAndAngles) {
  EXPECT_EQ(Vector3::Cross(Vector3::right, Vector3::up), Vector3::forward);
  EXPECT_EQ(Vector3::Cross(Vector3::up, Vector3::forward), Vector3::right);
  EXPECT_NEAR(Vector3::Angle(Vector3::right, Vector3::forward), 90.0f, 1e-4f);
  EXPECT_NEAR(Vector3::Angle({1, 1, 0}, {2, 0, 0}), 45.0f, 1e-4f);
  // A zero vector has no direction; the result is 0 rather than a NaN from dividing by its length.
  EXPECT_EQ(Vector3::Angle(Vector3::zero, Vector3::up), 0.0f);
  EXPECT_NEAR(Vector3::Angle(Vector3::up, Vector3::down), 180.0f, 1e-4f);
  // The sign follows the axis: forward × right points along up, so this turn is positive, and
  // swapping the two vectors flips it.
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward, Vector3::right, Vector3::up), 90.0f, 1e-4f);
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::right, Vector3::forward, Vector3::up), -90.0f, 1e-4f);
}

TEST(Vector3Test, ProjectionsAndReflection) {
  // The normal need not be unit length: dot 8 over squared length 4 gives 2, and 2 × (0, 2, 0) is
  // (0, 4, 0).
  EXPECT_TRUE(Near(Vector3::Project({3, 4, 5}, {0, 2, 0}), {0, 4, 0}, kTol));
  EXPECT_EQ(Vector3::Project({3, 4, 5}, Vector3::zero), Vector3::zero);
  // A tiny but non-zero normal still projects (the guard is the smallest denormal, not 1e-5).
  EXPECT_TRUE(Near(Vector3::Project({3, 4, 5}, {0, 1e-10f, 0}), {0, 4, 0}, 1e-3f));
  EXPECT_TRUE(Near(Vector3::ProjectOnPlane({3, 4, 5}, Vector3::up), {3, 0, 5}, kTol));
  // Projecting on a zero normal yields zero, so nothing is taken away and the input comes back
  // whole.
  EXPECT_TRUE(Near(Vector3::ProjectOnPlane({3, 4, 5}, Vector3::zero), {3, 4, 5}, kTol));
  EXPECT_TRUE(Near(Vector3::Reflect({1, -1, 0}, Vector3::up), {1, 1, 0}, kTol));
  EXPECT_TRUE(Near(Vector3::ClampMagnitude({0, 3, 4}, 2.5f), {0, 1.5f, 2}, kTol));
  EXPECT_TRUE(Near(Vector3::ClampMagnitude({0, 3, 4}, 10), {0, 3, 4}, 0));
}

TEST(Vector3Test, InterpolationAndMovement) {
  EXPECT_TRUE(Near(Vector3::Lerp({0, 0, 0}, {2, 4, 6}, 1.5f), {2, 4, 6}, 0));
  EXPECT_TRUE(Near(Vector3::LerpUnclamped({0, 0, 0}, {2, 4, 6}, 1.5f), {3, 6, 9}, kTol));
  EXPECT_TRUE(Near(Vector3::MoveTowards({0, 0, 0}, {0, 0, 10}, 3), {0, 0, 3}, kTol));
  EXPECT_TRUE(Near(Vector3::MoveTowards({0, 0, 0}, {0, 0, 10}, 30), {0, 0, 10}, 0));

  // Slerp turns the direction along the great arc and blends the length.
  EXPECT_TRUE(Near(Vector3::Slerp(Vector3::right, Vector3::forward, 0.5f), {0.70710677f, 0, 0.70710677f}, kTol));
  // Length and direction blend separately: halfway from 2 to 4 is 3, along the 45 degree
  // direction.
  EXPECT_TRUE(Near(Vector3::Slerp({2, 0, 0}, {0, 0, 4}, 0.5f), Vector3{0.70710677f, 0, 0.70710677f} * 3.0f, 1e-4f));
  const Vector3 halfway = Vector3::Slerp(Vector3::right, Vector3::left, 0.5f);  // opposite: any perpendicular
  EXPECT_NEAR(halfway.magnitude(), 1.0f, kTol);
  EXPECT_NEAR(Vector3::Dot(halfway, Vector3::right), 0.0f, kTol);

  // Two separate limits apply in one call. The direction may turn by at most 30 of the 90 degrees,
  // and the length may grow by at most 1, from 1 towards 3, so it stops at 2.
  const Vector3 turned = Vector3::RotateTowards(Vector3::forward, {3, 0, 0}, Mathf::PI / 6, 1.0f);
  EXPECT_NEAR(Vector3::Angle(turned, Vector3::forward), 30.0f, 1e-3f);
  EXPECT_NEAR(turned.magnitude(), 2.0f, kTol);
}

TEST(Vector3Test, OrthoNormalizeGivesAnOrthonormalBasis) {
  // The arguments are rewritten in place and in order: n is only scaled, t loses its part along n,
  // and b loses its parts along both. That leaves (1, 0, 0) of t and (0, 0, 1) of b.
  Vector3 n{0, 2, 0}, t{1, 1, 0}, b{1, 1, 1};
  Vector3::OrthoNormalize(n, t, b);
  EXPECT_TRUE(Near(n, Vector3::up, kTol));
  EXPECT_TRUE(Near(t, Vector3::right, kTol));
  EXPECT_TRUE(Near(b, Vector3::forward, kTol));
  // Removing the part along n2 leaves nothing here, so some perpendicular has to be chosen; which
  // one is left open.
  Vector3 n2{0, 0, 1}, parallel{0, 0, 5};
  Vector3::OrthoNormalize(n2, parallel);
  EXPECT_NEAR(parallel.magnitude(), 1.0f, kTol);
  EXPECT_NEAR(Vector3::Dot(parallel, n2), 0.0f, kTol);
}

TEST(Vector3Test, SmoothDampConvergesWithoutOvershoot) {
  Vector3 position = Vector3::zero;
  Vector3 velocity = Vector3::zero;
  const Vector3 target{10, 0, -5};
  float previousDistance = Vector3::Distance(position, target);
  for (int frame = 0; frame < 300; ++frame) {
    // velocity is both input and output, so it must survive between calls. 300 steps of 1/60 make
    // five seconds, many times the 0.3 smoothing time.
    position = Vector3::SmoothDamp(position, target, velocity, 0.3f, Mathf::Infinity, 1.0f / 60.0f);
    const float distance = Vector3::Distance(position, target);
    EXPECT_LE(distance, previousDistance + 1e-6f);
    // The remaining way points along target until the position passes it, when the dot product
    // turns negative.
    EXPECT_GE(Vector3::Dot(target - position, target), -1e-3f) << "overshot at frame " << frame;
    previousDistance = distance;
  }
  EXPECT_LT(previousDistance, 1e-3f);
}

TEST(Vector3Test, IndexingAndText) {
  Vector3 v{1, 2, 3};
  v[2] = 7;
  EXPECT_EQ(v[0] + v[1] + v[2], 10.0f);
  EXPECT_THROW(v[3], std::out_of_range);
  EXPECT_EQ((Vector3{1, 2, 3}).ToString(), "(1.00, 2.00, 3.00)");
  // Exact halves round away from zero; a value that rounds to zero loses its sign.
  EXPECT_EQ((Vector3{-0.125f, 1e6f, 0.375f}).ToString(), "(-0.13, 1000000.00, 0.38)");
  // The float nearest 0.005 lies slightly below it, so this is not an exact half and rounds down.
  EXPECT_EQ((Vector3{0.005f, -0.001f, 0}).ToString(), "(0.00, 0.00, 0.00)");
  EXPECT_EQ((Vector3{1, 2, 3}).ToString("F0"), "(1, 2, 3)");
}

}  // namespace
}  // namespace engine
