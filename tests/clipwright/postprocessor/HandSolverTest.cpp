/*
 * Exercises the hand solver from small to large: sharing a wrist roll between upper arm, forearm
 * and hand, limiting wrist speed, then solving whole blocks of hand data. The arm tests start from
 * a standing pose with identity rotations, let the solver write into that pose, and compare joint
 * rotations with a target by angle. What the solver remembers between frames lives in a
 * HandSideState, so a test that reuses one checks behaviour over time, while a fresh one makes a
 * case independent. The right arm is used throughout; its bones lie along -x.
 */
#include "clipwright/postprocessor/hand_solver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "clipwright/postprocessor/hand_tables.h"
#include "clipwright/postprocessor/kinematics.h"
#include "PoseFixtures.h"

namespace clipwright {
namespace {

constexpr float kDeg = 0.017453292f;
// About 0.0035 rad. Much tighter would be fragile: rotation_angle goes through acos, where a dot
// product one float step below 1 already reads as roughly 0.0007 rad.
constexpr float kAngleTol = 0.2f * kDeg;  // radians
constexpr std::int32_t kRightUpper = 10, kRightForearm = 11, kRightHand = 12;

Quat roll(Vec3 axis, float deg) { return quat_axis_angle(normalize_eps(axis), deg * kDeg); }

// Signed angle (radians) of q's twist about a unit axis.
float twist_angle(Quat q, Vec3 axis) {
  // q and -q are the same rotation, so w is made non-negative to keep the result within -180 to
  // 180 degrees. A 190-degree roll has w = cos(95 deg) < 0 and therefore reads as -170.
  if (q.w < 0.0f) q = -q;
  return 2.0f * std::atan2(dot(axis, vector_part(q)), q.w);
}

// Owns the arrays that the solver modifies through view(); the tests read the results back from
// here, so the pose must outlive the view.
struct ArmPose {
  PoseArray<Vec3> positions;
  PoseArray<Quat> rotations;
  PoseArray<Vec3> angular_velocities;
  HandPose view() { return {positions, rotations, angular_velocities}; }
};

// With identity rotations everywhere, world and local axes coincide until a test turns a joint.
ArmPose standing_pose() {
  ArmPose a;
  const auto p = test::standing_local_positions();
  a.positions.resize(test::kJoints);
  a.rotations.resize(test::kJoints);
  a.angular_velocities.resize(test::kJoints);
  for (int j = 0; j < test::kJoints; ++j) {
    a.positions[j] = p[static_cast<std::size_t>(j)];
    a.rotations[j] = kQuatIdentity;
  }
  return a;
}

HandSolver fingers55_solver() {
  HandSolver s;
  s.skeleton = get_skeleton_def(2);
  return s;
}

// Recomposed from the parent chain on each call, so it reflects whatever the solver has written up
// to that moment.
Quat world(ArmPose& a, std::int32_t joint) {
  return world_rotation(a.rotations.span(), get_skeleton_def(2).parents, joint);
}

TEST(ClipwrightWristTwist, RollIsSpreadOverTheArmAndTheHandReachesItsTarget) {
  const Vec3 axis{-1.0f, 0.0f, 0.0f};  // along the right forearm and hand bones
  struct Case {
    const char* what;
    float elbow_bend_deg;
    float roll_deg;
    bool enabled;
    float forearm_deg, upper_deg, hand_deg;
  };
  // In each row the three expected angles add up to the roll, for example 90 + 60 + 0 = 150. A
  // straight arm can pass the excess over 90 degrees to the upper arm because both bones share one
  // axis; with a bent elbow, rolling the upper arm would swing the forearm sideways.
  const Case cases[] = {
      {"bent elbow: forearm takes it all", 30.0f, 60.0f, true, 60.0f, 0.0f, 0.0f},
      {"bent elbow: up to 180", 30.0f, 170.0f, true, 170.0f, 0.0f, 0.0f},
      {"straight arm: 90 then upper arm", 0.0f, 150.0f, true, 90.0f, 60.0f, 0.0f},
      {"straight arm, small roll", 0.5f, -40.0f, true, -40.0f, 0.0f, 0.0f},
      {"disabled: the hand takes it", 30.0f, 60.0f, false, 0.0f, 0.0f, 60.0f},
  };
  for (const Case& c : cases) {
    HandSolver solver = fingers55_solver();
    solver.params.twist_enabled = c.enabled ? 1 : 0;
    ArmPose arm = standing_pose();
    const Quat bend = roll({0, 0, 1}, c.elbow_bend_deg);
    arm.rotations[kRightForearm] = bend;
    // Multiplying the roll on the right applies it in the forearm's own frame, so the target
    // differs from the forearm by pure twist, with no swing for the hand to absorb.
    const Quat target = quat_mul(world(arm, kRightForearm), roll(axis, c.roll_deg));
    HandSideState state;
    solver.distribute_twist(state, arm.view(), kRightForearm, kRightHand, target,
                            HandSolver::kStep);
    // The solver's twist comes after the elbow bend in the product, so removing the bend from the
    // left leaves just the added roll. The upper arm and hand start at identity and can be read
    // directly.
    const float forearm = twist_angle(quat_mul(conj(bend), arm.rotations[kRightForearm]), axis);
    EXPECT_NEAR(forearm, c.forearm_deg * kDeg, kAngleTol) << c.what;
    EXPECT_NEAR(twist_angle(arm.rotations[kRightUpper], axis), c.upper_deg * kDeg, kAngleTol)
        << c.what;
    EXPECT_NEAR(twist_angle(arm.rotations[kRightHand], axis), c.hand_deg * kDeg, kAngleTol)
        << c.what;
    EXPECT_NEAR(test::rotation_angle(world(arm, kRightHand), target), 0.0f, kAngleTol) << c.what;
  }
}

TEST(ClipwrightWristTwist, TwistCrossingHalfTurnIsUnwrappedNotFlipped) {
  const Vec3 axis{-1.0f, 0.0f, 0.0f};
  HandSolver solver = fingers55_solver();
  // One state spans all four frames while the pose is rebuilt each time. 190 and -170 degrees are
  // the same rotation, so the history in the state is what tells them apart.
  HandSideState state;
  float forearm = 0.0f;
  for (const float roll_deg : {160.0f, 175.0f, 190.0f, 200.0f}) {
    ArmPose arm = standing_pose();
    const Quat bend = roll({0, 0, 1}, 30.0f);
    arm.rotations[kRightForearm] = bend;
    const Quat target = quat_mul(world(arm, kRightForearm), roll(axis, roll_deg));
    solver.distribute_twist(state, arm.view(), kRightForearm, kRightHand, target,
                            HandSolver::kStep);
    forearm = twist_angle(quat_mul(conj(bend), arm.rotations[kRightForearm]), axis);
    // Still the target overall, however the roll was split.
    EXPECT_NEAR(test::rotation_angle(world(arm, kRightHand), target), 0.0f, kAngleTol);
  }
  // 190 and 200 degrees continue past the half turn (clamped at 180) instead of
  // jumping to -170 / -160.
  EXPECT_GT(std::fabs(forearm), 179.0f * kDeg);
  // The accumulated value is signed, so it can be checked as +180. The angle read from the
  // quaternion may land on either side of the half turn, which is why its magnitude is compared
  // above.
  EXPECT_NEAR(state.accumulated_twist, 180.0f * kDeg, 1e-4f);
}

// After the twist has been clamped at 180 degrees, a roll that jumps back to 120 degrees is
// followed by at most one step of the limit (0.35 rad above 0.05 s, 7 rad/s times the step from
// 1/120 s to 0.05 s, 0.058333 rad below): the forearm twist after the last frame against the
// float64 re-derivation of the unwrapping (tests/clipwright/reference_values.py).
TEST(ClipwrightWristTwist, ReturnFromTheClampIsLimitedPerStep) {
  const Vec3 axis{-1.0f, 0.0f, 0.0f};
  struct Case {
    float dt;  // seconds
    float forearm_deg;
  };
  // The values equal 70 degrees plus one step limit. The roll falls by 110 from 230 to 120, and
  // 180 - 110 = 70; 0.35 rad adds 20.05, 7 * 0.02 = 0.14 rad adds 8.02, and 0.058333 rad adds
  // 3.34. The remaining 50 degrees up to 120 exceed each limit, so the limit shows in every row.
  const Case cases[] = {{0.1f, 90.05352282957884f},
                        {0.05f, 90.05352282957884f},
                        {0.02f, 78.02140913183156f},
                        {0.005f, 73.34225401501436f}};
  for (const Case& c : cases) {
    HandSolver solver = fingers55_solver();
    HandSideState state;
    float forearm = 0.0f;
    for (const float roll_deg : {150.0f, 190.0f, 230.0f, 120.0f}) {
      ArmPose arm = standing_pose();
      const Quat bend = roll({0, 0, 1}, 30.0f);  // bent: the forearm takes the whole twist
      arm.rotations[kRightForearm] = bend;
      const Quat target = quat_mul(world(arm, kRightForearm), roll(axis, roll_deg));
      solver.distribute_twist(state, arm.view(), kRightForearm, kRightHand, target, c.dt);
      forearm = twist_angle(quat_mul(conj(bend), arm.rotations[kRightForearm]), axis);
    }
    EXPECT_NEAR(forearm, c.forearm_deg * kDeg, kAngleTol) << "dt " << c.dt;
  }
}

TEST(ClipwrightWristRateLimit, OutliersAreHeldForFourFramesThenLetThroughAtMaxSpeed) {
  HandSolver solver = fingers55_solver();
  HandSideState state;
  const Vec3 axis{0, 1, 0};
  // The first call on a fresh state passes its input through and gives later calls a rotation to
  // measure speed from.
  EXPECT_EQ(solver.limit_wrist_rate(state, kQuatIdentity, 0.05f).w, 1.0f);
  // 150 degrees in 0.05 s = 3000 deg/s, above the 2400 deg/s outlier speed.
  const Quat jump = roll(axis, 150.0f);
  for (int k = 0; k < 4; ++k) {
    const Quat held = solver.limit_wrist_rate(state, jump, 0.05f);
    // This tolerance is below the angle that one float step in the dot product produces, so the
    // held rotation has to match the identity practically exactly.
    EXPECT_NEAR(test::rotation_angle(held, kQuatIdentity), 0.0f, 1e-5f) << k;
  }
  const Quat let = solver.limit_wrist_rate(state, jump, 0.05f);
  // The fifth identical request is let through, but turns by just 720 * 0.05 = 36 degrees from the
  // held rotation instead of the full 150.
  EXPECT_NEAR(test::rotation_angle(let, kQuatIdentity), 720.0f * 0.05f * kDeg, kAngleTol);
  // A fast but plausible turn (1000 deg/s) is slowed to 720 deg/s at once.
  HandSideState fresh;
  solver.limit_wrist_rate(fresh, kQuatIdentity, 0.05f);
  const Quat fast = solver.limit_wrist_rate(fresh, roll(axis, 50.0f), 0.05f);
  EXPECT_NEAR(test::rotation_angle(fast, kQuatIdentity), 36.0f * kDeg, kAngleTol);
  // Slow turns pass unchanged.
  const Quat slow_target = quat_mul(roll(axis, 36.0f), roll(axis, 10.0f));
  // The target lies 10 degrees beyond the 36 just returned: 200 deg/s, below the 720 deg/s limit.
  const Quat slow = solver.limit_wrist_rate(fresh, slow_target, 0.05f);
  EXPECT_NEAR(test::rotation_angle(slow, slow_target), 0.0f, 1e-4f);
}

// Builds two runs of 64 floats, left hand first, each holding 16 quaternions in w, x, y, z order
// with the wrist at index 0. An absent hand keeps its zeros, whatever wrist is passed for it. The
// parameters name the right hand first, the opposite of the storage order.
std::vector<float> hand_block(Quat right_wrist, bool right_present, Quat left_wrist,
                              bool left_present) {
  std::vector<float> block(kHandFloatCount, 0.0f);
  for (int side = 0; side < 2; ++side) {
    const bool present = side == 0 ? left_present : right_present;
    if (!present) continue;
    const Quat w = side == 0 ? left_wrist : right_wrist;
    float* h = block.data() + 64 * side;
    h[0] = w.w;
    h[1] = w.x;
    h[2] = w.y;
    h[3] = w.z;
    for (int i = 1; i < 16; ++i) h[4 * i] = 1.0f;  // straight fingers
  }
  return block;
}

// All other joints are at identity, so the hand's local rotation is also its world rotation and
// both inputs can be compared directly with the result.
TEST(ClipwrightHandSolve, WristWeightChoosesBetweenBodyAndHandData) {
  const Quat body_hand = roll({0, 1, 0}, 20.0f);
  const Quat source = roll({0, 0, 1}, 35.0f);  // hand rotation in tracking space
  struct Case {
    float weight;
    Quat expected_world;
  };
  for (const Case c : {Case{0.0f, body_hand}, Case{1.0f, source}}) {
    HandSolver solver = fingers55_solver();
    solver.params.wrist_weight = c.weight;
    ArmPose arm = standing_pose();
    arm.rotations[kRightHand] = body_hand;
    std::uint8_t solved = 0;
    const auto block = hand_block(source, true, kQuatIdentity, true);
    solver.solve_hands(kHandFloatCount, block.data(), true, solved, 0, arm.view(), 0.0f);
    EXPECT_EQ(solved, 1);
    EXPECT_NEAR(test::rotation_angle(world(arm, kRightHand), c.expected_world), 0.0f, kAngleTol)
        << c.weight;
    // Fingers follow the block (identity = straight).
    EXPECT_NEAR(test::rotation_angle(arm.rotations[16], kQuatIdentity), 0.0f, kAngleTol);
  }
}

TEST(ClipwrightHandSolve, AbsentHandRelaxesFingersAndWristThenHandsStopping) {
  HandSolver solver = fingers55_solver();
  ArmPose arm = standing_pose();
  std::uint8_t solved = 0;
  const Quat source = roll({0, 0, 1}, 35.0f);
  float t = 0.0f;
  // Five frames with the hand present give the state a tracked wrist to relax from.
  for (int k = 0; k < 5; ++k, t += 0.05f) {
    const auto block = hand_block(source, true, kQuatIdentity, true);
    solver.solve_hands(kHandFloatCount, block.data(), true, solved, 0, arm.view(), t);
  }
  for (int k = 0; k < 80; ++k, t += 0.05f) {
    // The pose is reset on each of the 80 frames (4 s), so the gradual drift has to come from the
    // solver's state and not from rotations left in the pose.
    arm = standing_pose();
    const auto block = hand_block(source, false, kQuatIdentity, true);
    solver.solve_hands(kHandFloatCount, block.data(), true, solved, 0, arm.view(), t);
  }
  // Right fingers (skeleton joints 13..27) drift to the default pose, the wrist
  // relative to the forearm to identity.
  for (int i = 1; i < 16; ++i) {
    EXPECT_NEAR(test::rotation_angle(arm.rotations[12 + i], kDefaultFingerPose[1][i]), 0.0f,
                1.0f * kDeg)
        << i;
  }
  EXPECT_NEAR(test::rotation_angle(arm.rotations[kRightHand], kQuatIdentity), 0.0f, 1.0f * kDeg);
  EXPECT_FALSE(solver.right.was_present);

  // The hand returns far away: the limiter restarts from the new wrist.
  const Quat back = roll({1, 0, 0}, 150.0f);
  const auto block = hand_block(back, true, kQuatIdentity, true);
  arm = standing_pose();
  // Taken before the solve, because the solve may twist the forearm. Continuing from the relaxed
  // wrist, 150 degrees in one 0.05 s frame would be 3000 deg/s and be held as an outlier, so a
  // match with this value shows a restart.
  const Quat relative = quat_mul(conj(world(arm, kRightForearm)), back);
  solver.solve_hands(kHandFloatCount, block.data(), true, solved, 0, arm.view(), t);
  EXPECT_NEAR(test::rotation_angle(solver.right.limiter_rotation, relative), 0.0f, kAngleTol);

  // No hand block after hands were solved: both sides reset once.
  solver.solve_hands(0, nullptr, true, solved, 0, arm.view(), t + 0.05f);
  EXPECT_EQ(solved, 0);
  EXPECT_FALSE(solver.right.wrist_valid);
  // -1 is the time value of a side that has been reset.
  EXPECT_EQ(solver.right.last_time, -1.0f);
}

// The block asks for an 80-degree wrist turn that must be ignored. Hand and forearm are compared
// with exact equality, so even a rewrite that changed the last bit would fail.
TEST(ClipwrightHandSolve, LockedWristWritesOnlyFingers) {
  HandSolver solver = fingers55_solver();
  solver.params.wrist_locked = 1;
  ArmPose arm = standing_pose();
  const Quat body_hand = roll({0, 1, 0}, 20.0f);
  arm.rotations[kRightHand] = body_hand;
  std::uint8_t solved = 0;
  auto block = hand_block(roll({0, 0, 1}, 80.0f), true, kQuatIdentity, true);
  const Quat bent_finger = roll({0, 0, 1}, 45.0f);
  // A rotation about z has zero x and y, which the block already contains. Quaternion 4 of the
  // right hand starts at 64 + 16 = 80 and ends up in joint 12 + 4 = 16.
  block[64 + 4 * 4 + 0] = bent_finger.w;  // right index 1
  block[64 + 4 * 4 + 3] = bent_finger.z;
  solver.solve_hands(kHandFloatCount, block.data(), true, solved, 0, arm.view(), 0.0f);
  EXPECT_EQ(arm.rotations[kRightHand].w, body_hand.w);
  EXPECT_EQ(arm.rotations[kRightHand].y, body_hand.y);
  EXPECT_EQ(arm.rotations[kRightForearm].w, 1.0f);
  EXPECT_NEAR(test::rotation_angle(arm.rotations[16], bent_finger), 0.0f, kAngleTol);
}

TEST(ClipwrightHandSolve, BodyModelRetargetGivesUnitRotations) {
  Quat source[16];
  // Angles run from 0 to 105 degrees about a skewed axis, so the sixteen inputs all differ. The
  // test checks finite, unit-length output and makes no claim about the resulting pose.
  for (int i = 0; i < 16; ++i) source[i] = roll({0.3f, 1.0f, -0.2f}, 7.0f * static_cast<float>(i));
  for (int side = 0; side < 2; ++side) {
    Quat out[16];
    HandSolver::retarget_hand_block(source, side, out);
    for (const Quat q : out) {
      ASSERT_TRUE(is_finite(q));
      EXPECT_NEAR(std::sqrt(dot(q, q)), 1.0f, 1e-4f);
    }
  }
}

TEST(ClipwrightWristTwist, ChainVariantTurnsTheHandTowardsItsTargetAndKeepsItsPlace) {
  struct Case {
    std::int32_t chain;
    Vec3 axis;
    float deg;
  };
  // The third and fourth rows turn about axes that are not along the forearm, so twist alone
  // cannot reach the target and the arm has to swing as well.
  const Case cases[] = {{2, {-1, 0, 0}, 60.0f}, {3, {-1, 0, 0}, 120.0f}, {2, {0, 1, 0}, 30.0f},
                        {4, {0.3f, 1.0f, 0.2f}, 45.0f}};
  for (const Case& c : cases) {
    HandSolver solver = fingers55_solver();
    solver.params.twist_chain = c.chain;
    ArmPose arm = standing_pose();
    arm.rotations[kRightForearm] = roll({0, 0, 1}, 20.0f);
    const auto& parents = get_skeleton_def(2).parents;
    const Vec3 hand_before = world_position(arm.positions.span(), arm.rotations.span(), parents,
                                            kRightHand);
    // Multiplying on the left turns the hand about a world axis, unlike the forearm-local roll in
    // the tests above.
    const Quat target = quat_mul(roll(c.axis, c.deg), world(arm, kRightHand));
    const float before = test::rotation_angle(world(arm, kRightHand), target);
    HandSideState state;
    solver.solve_twist_chain(state, arm.view(), kRightHand, target, HandSolver::kStep);
    const float after = test::rotation_angle(world(arm, kRightHand), target);
    const Vec3 hand_after = world_position(arm.positions.span(), arm.rotations.span(), parents,
                                           kRightHand);
    // Guards against a trivial pass: the smallest case, 30 degrees, is 0.524 rad, so the hand
    // really starts away from its target.
    EXPECT_GT(before, 0.5f) << c.chain;
    EXPECT_LT(after, 0.5f * kDeg) << c.chain;                        // turned onto the target
    EXPECT_LT(distance(hand_before, hand_after), 0.005f) << c.chain;  // metres
  }
}

}  // namespace
}  // namespace clipwright
