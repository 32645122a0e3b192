/*
 * Checks the maths beneath the pose solvers: growable arrays and tables, quaternion and column
 * conversions, slerp, world transforms along a parent chain, and two-bone inverse kinematics.
 * Rotations are mostly compared through same_rotation, which ignores quaternion sign. The IK
 * solver returns local rotations, so its tests run them through apply_ik to get joint positions
 * and then check reach and bone lengths.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "clipwright/postprocessor/kinematics.h"
#include "clipwright/postprocessor/pose_array.h"
#include "clipwright/postprocessor/rotation_math.h"

namespace clipwright {
namespace {

constexpr float kRotTol = 1e-5f;  // unit-quaternion components
constexpr float kReachTol = 1e-4f;  // metres (0.1 mm)

Quat axis_angle(Vec3 axis, float deg) {
  return quat_axis_angle(normalize_eps(axis), deg * 0.017453292f);
}

// Expects unit quaternions. The dot product is the cosine of half the angle between them, so the
// tolerance is not an angle: 1e-5 still accepts about 0.5 degrees, and 1e-4 about 1.6.
bool same_rotation(Quat a, Quat b, float tol) {
  return std::fabs(std::fabs(dot(a, b)) - 1.0f) < tol;
}

TEST(ClipwrightPoseArray, ResizeKeepsPrefixZeroFillsGrowthAndIgnoresNoOps) {
  PoseArray<Vec3> a;
  a.resize(2);
  a[0] = {1, 2, 3};
  a[1] = {4, 5, 6};
  // Kept to show that resizing to the same count or to a negative one leaves the storage where it
  // is.
  const Vec3* buffer = a.data();
  a.resize(2);
  a.resize(-3);
  EXPECT_EQ(a.data(), buffer);
  EXPECT_EQ(a.count(), 2);
  a.resize(4);
  EXPECT_EQ(a[1].y, 5.0f);
  EXPECT_EQ(a[3].x, 0.0f);
  EXPECT_EQ(a[3].z, 0.0f);
  a.resize(1);
  EXPECT_EQ(a[0].z, 3.0f);
  a.resize(0);
  EXPECT_EQ(a.count(), 0);

  PoseTable<Quat> t;
  t.resize(3, 55);
  t.resize(5, 33);  // same element total: nothing changes, the shape included
  EXPECT_EQ(t.rows(), 3);
  EXPECT_EQ(t.cols(), 55);
  // Four elements instead of 165 is a real change, so this time the new shape is taken.
  t.resize(2, 2);
  EXPECT_EQ(t.rows(), 2);
  // Zero filling also applies to quaternions, so new entries have w = 0 and are not identity; they
  // need a rotation written before use.
  EXPECT_EQ(t.at(1, 1).w, 0.0f);
}

TEST(ClipwrightRotationMath, ColumnsRoundTripForManyRotations) {
  const Vec3 axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {-1, 2, 3}, {0.2f, -1, 0.4f}};
  // 180 degrees brings w to about zero, where a conversion that divides by w would break down; 270
  // gives a negative w.
  const float angles[] = {0.0f, 10.0f, 90.0f, 179.0f, 180.0f, 270.0f, -135.0f};
  for (const Vec3 axis : axes) {
    for (const float deg : angles) {
      const Quat q = axis_angle(axis, deg);
      const RotationColumns c = quat_to_columns(q);
      // Two columns are enough, because the third column of a rotation matrix is the cross product
      // of the first two.
      const Quat back = quat_from_columns(c.a, c.b);
      EXPECT_TRUE(same_rotation(q, back, kRotTol)) << deg;
      // The first column is the rotated x axis.
      const Vec3 x = quat_rotate(q, {1, 0, 0});
      EXPECT_NEAR(c.a.x, x.x, kRotTol);
      EXPECT_NEAR(c.a.y, x.y, kRotTol);
      EXPECT_NEAR(c.a.z, x.z, kRotTol);
    }
  }
}

TEST(ClipwrightRotationMath, SlerpEndpointsShortArcAndHalfway) {
  const Quat a = axis_angle({0, 1, 0}, 20.0f);
  const Quat b = axis_angle({0, 1, 0}, 100.0f);
  EXPECT_TRUE(same_rotation(quat_slerp(a, b, 1.0f), b, kRotTol));
  EXPECT_TRUE(same_rotation(quat_slerp(a, b, 0.5f), axis_angle({0, 1, 0}, 60.0f), kRotTol));
  // Opposite signs describe the same rotation: the result takes the short arc.
  const Quat mid = quat_slerp(a, -b, 0.5f);
  EXPECT_TRUE(same_rotation(mid, axis_angle({0, 1, 0}, 60.0f), kRotTol));
  // Equal inputs take the linear path and come back normalised.
  const Quat twice{2.0f * a.w, 2.0f * a.x, 2.0f * a.y, 2.0f * a.z};
  // The dot product here is 4, outside the range of acos, so the spherical formula cannot be used.
  // The inputs have length 2, so unit length in the result shows that it was normalised.
  const Quat same = quat_slerp(twice, twice, 0.3f);
  EXPECT_NEAR(std::sqrt(dot(same, same)), 1.0f, kRotTol);
}

// A quarter of the way, component by component, against float64 reference values
// (tests/clipwright/reference_values.py): the spherical path of a 90-degree turn, the same turn
// given with the opposite sign, and the linear path that a dot product above 1 takes.
TEST(ClipwrightRotationMath, SlerpMatchesReferenceValuesOnBothPaths) {
  constexpr float kTol = 1e-6f;  // unit-quaternion components
  const Quat identity = kQuatIdentity;
  const Quat quarter_turn{0.70710678f, 0.0f, 0.0f, 0.70710678f};  // 90 degrees about z
  struct Case {
    const char* what;
    Quat a, b;
    Quat expected;  // at t = 0.25
  };
  // A quarter of 90 degrees is 22.5, giving cos(11.25 deg) = 0.98079 and sin(11.25 deg) = 0.19509.
  // In the linear row the blend is (1.000025, 0.0025), and dividing by its length of about
  // 1.000028 gives the expected pair.
  const Case cases[] = {
      {"spherical", identity, quarter_turn, {0.9807852804032304f, 0.0f, 0.0f, 0.19509032201612825f}},
      {"spherical, b negated", identity, -quarter_turn,
       {0.9807852804032304f, 0.0f, 0.0f, 0.19509032201612825f}},
      {"linear", identity, {1.0001f, 0.01f, 0.0f, 0.0f},
       {0.9999968651712037f, 0.0024999296646863924f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    const Quat r = quat_slerp(c.a, c.b, 0.25f);
    EXPECT_NEAR(r.w, c.expected.w, kTol) << c.what;
    EXPECT_NEAR(r.x, c.expected.x, kTol) << c.what;
    EXPECT_NEAR(r.y, c.expected.y, kTol) << c.what;
    EXPECT_NEAR(r.z, c.expected.z, kTol) << c.what;
  }
}

TEST(ClipwrightKinematics, WorldTransformsComposeAlongTheChain) {
  // Each entry is the parent's index, and -1 marks the root.
  const std::vector<std::int32_t> parents = {-1, 0, 1};
  const std::vector<Vec3> pos = {{1, 0, 0}, {0, 1, 0}, {0, 1, 0}};
  const std::vector<Quat> rot = {axis_angle({0, 0, 1}, 90.0f), kQuatIdentity,
                                 axis_angle({1, 0, 0}, 30.0f)};
  // Joint 1 sits one metre along the root's rotated y axis (-x after 90 deg about z).
  const Vec3 p1 = world_position(pos, rot, parents, 1);
  EXPECT_NEAR(p1.x, 0.0f, 1e-6f);
  EXPECT_NEAR(p1.y, 0.0f, 1e-6f);
  const Vec3 p2 = world_position(pos, rot, parents, 2);
  // Joint 1 adds no rotation, so the root's turn carries joint 2 another metre along -x, from 0 to
  // -1. Joint 2's own 30-degree rotation does not move joint 2 itself.
  EXPECT_NEAR(p2.x, -1.0f, 1e-6f);
  EXPECT_TRUE(same_rotation(world_rotation(rot, parents, 2),
                            quat_mul(rot[0], rot[2]), kRotTol));
  EXPECT_TRUE(same_rotation(world_rotation(rot, parents, 0), rot[0], kRotTol));
  // Index -1 yields identity, so the parent rotation of a root can be asked for without a special
  // case.
  EXPECT_TRUE(same_rotation(world_rotation(rot, parents, -1), kQuatIdentity, kRotTol));

  std::vector<Vec3> wp(3);
  std::vector<Quat> wr(3);
  std::vector<std::uint8_t> done(3, 0);
  world_transforms_cached(wp, wr, done, pos, rot, parents, 2);
  // Asking for joint 2 alone also fills in and flags its ancestors 1 and 0.
  EXPECT_EQ(done, (std::vector<std::uint8_t>{1, 1, 1}));
  EXPECT_NEAR(wp[2].x, p2.x, 1e-6f);
  EXPECT_NEAR(wp[1].y, p1.y, 1e-6f);
}

// Positions of B and C after applying the IK's local rotations to a chain
// whose joints start with identity world rotations under parent rotation QH.
struct Chain {
  Vec3 a, b, c;
};
// Replays the solver's output as forward kinematics: each local rotation is multiplied onto its
// parent's world rotation, and the bones are then laid end to end from a fixed root.
Chain apply_ik(const Chain& in, Quat qh, Quat upper, Quat middle) {
  const Quat na = quat_mul(qh, upper);
  const Quat nb = quat_mul(na, middle);
  // Bone vectors expressed in the joints' original local frames.
  const Vec3 ab_local = quat_rotate(conj(qh), in.b - in.a);
  // Valid for chains whose two joints both start with world rotation qh; other starting rotations
  // would need their own inverse here.
  const Vec3 bc_local = quat_rotate(conj(qh), in.c - in.b);
  Chain out;
  out.a = in.a;
  out.b = in.a + quat_rotate(na, ab_local);
  out.c = out.b + quat_rotate(nb, bc_local);
  return out;
}

TEST(ClipwrightTwoBoneIk, ReachableTargetsAreReachedAndBoneLengthsKept) {
  const Quat qh = axis_angle({0, 1, 0}, 25.0f);
  // Both bones are about 0.403 m long, so the chain reaches about 0.806 m. The farthest target
  // below is 0.79 m away, which leaves all of them reachable.
  const Chain chain{{0, 0, 0}, {0, -0.4f, 0.05f}, {0, -0.8f, 0}};
  const Vec3 targets[] = {{0.1f, -0.6f, 0.1f}, {0.0f, -0.5f, 0.0f}, {-0.3f, -0.4f, 0.2f},
                          {0.2f, -0.7f, -0.1f}, {0.0f, -0.79f, 0.0f}};
  for (const Vec3 t : targets) {
    TwoBoneIkInput in;
    in.upper = chain.a;
    in.middle = chain.b;
    in.end = chain.c;
    in.target = t;
    in.bend_reference = {0, 0, 1};  // the side the middle joint bends towards
    in.upper_rotation = qh;   // joints start aligned with their parent
    in.middle_rotation = qh;
    in.parent_rotation = qh;
    // Zero softness lets the end land on the target to within 0.1 mm.
    in.softness = 0.0f;
    Quat upper{}, middle{};
    ASSERT_TRUE(solve_two_bone_ik(in, upper, middle));
    const Chain out = apply_ik(chain, qh, upper, middle);
    EXPECT_LT(distance(out.c, t), kReachTol) << t.x << "," << t.y << "," << t.z;
    EXPECT_NEAR(distance(out.a, out.b), distance(chain.a, chain.b), kReachTol);
    EXPECT_NEAR(distance(out.b, out.c), distance(chain.b, chain.c), kReachTol);
  }
}

TEST(ClipwrightTwoBoneIk, FarTargetsAreNotOvershotAndDegenerateChainsWriteNothing) {
  const Chain chain{{0, 0, 0}, {0, -0.4f, 0.05f}, {0, -0.75f, 0}};
  TwoBoneIkInput in;
  in.upper = chain.a;
  in.middle = chain.b;
  in.end = chain.c;
  in.target = {0.0f, -2.0f, 0.0f};
  in.bend_reference = {1, 0, 0};
  in.upper_rotation = in.middle_rotation = in.parent_rotation = kQuatIdentity;
  in.softness = 0.01f;
  Quat upper{}, middle{};
  ASSERT_TRUE(solve_two_bone_ik(in, upper, middle));
  const Chain out = apply_ik(chain, kQuatIdentity, upper, middle);
  // The target is 2 m away and the bones span about 0.757 m when straight. The end must stay
  // within its starting distance of 0.75 m, so the chain does not snap fully straight.
  EXPECT_LE(distance(out.c, out.a), distance(chain.c, chain.a) + kReachTol);

  const Quat sentinel{0.5f, 0.5f, 0.5f, 0.5f};
  TwoBoneIkInput same_point = in;
  same_point.middle = same_point.upper;  // zero-length upper bone
  // Recognisable values that a failed solve has to leave alone, so a caller can keep its previous
  // rotations when the result is false.
  Quat u = sentinel, m = sentinel;
  EXPECT_FALSE(solve_two_bone_ik(same_point, u, m));
  EXPECT_EQ(u.w, sentinel.w);
  EXPECT_EQ(m.x, sentinel.x);
  TwoBoneIkInput on_root = in;
  // A target on the root joint gives no direction to aim the chain in.
  on_root.target = on_root.upper;
  EXPECT_FALSE(solve_two_bone_ik(on_root, u, m));
  EXPECT_EQ(u.w, sentinel.w);
}

TEST(ClipwrightTwoBoneIk, TargetAtTheEndKeepsTheRotationsWithoutSoftness) {
  const Quat qh = axis_angle({1, 0, 1}, 40.0f);
  const Quat qa = quat_mul(qh, axis_angle({0, 0, 1}, 10.0f));
  const Quat qb = quat_mul(qa, axis_angle({1, 0, 0}, 35.0f));
  TwoBoneIkInput in;
  in.upper = {0, 0, 0};
  in.middle = {0.1f, -0.4f, 0.05f};
  in.end = {0.05f, -0.8f, 0.2f};
  // The end is already in place, so the expected answers are the current local rotations, each
  // being the inverse of the parent's world rotation times the joint's own: 10 degrees about z,
  // then 35 about x.
  in.target = in.end;
  in.bend_reference = {1, 0, 0};
  in.upper_rotation = qa;
  in.middle_rotation = qb;
  in.parent_rotation = qh;
  Quat upper{}, middle{};
  ASSERT_TRUE(solve_two_bone_ik(in, upper, middle));
  EXPECT_TRUE(same_rotation(upper, quat_mul(conj(qh), qa), 1e-4f));
  EXPECT_TRUE(same_rotation(middle, quat_mul(conj(qa), qb), 1e-4f));
}

}  // namespace
}  // namespace clipwright
