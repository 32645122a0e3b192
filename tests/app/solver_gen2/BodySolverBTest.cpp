/*
 * Tests the second-generation body solver as a whole, from the records built by Init to the
 * transforms it writes. The fixture binds a rig, Init prepares the solver, and Update takes an
 * input snapshot through the enabled steps into a working pose that is written back to the rig's
 * bones. Several tests make a further solver over the same tables and profile, either to see it
 * refuse work before Init or to compare two ways of running. Helper doubles record what the root
 * stage was given.
 */
#include "app/solver_gen2/BodySolverB.h"

#include <gtest/gtest.h>

#include <limits>

#include "app/solver_gen2/RigProfilePlainB.h"
#include "app/solver_gen2/RigProfileTablesB.h"
#include "tests/app/solver_gen2/SolverTestSupport.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using test_support::Near;
using test_support::SameRotation;

constexpr float kDt = 1.0f / 60.0f;

class BodySolverBTest : public test_support::Gen2SolverTest {
 protected:
  // Every rig bone at its captured rest local pose.
  void ExpectRigAtRest(float tolerance = test_support::kPositionTolerance) const {
    // Compares local poses, not global ones, so a single wrong bone is reported by its own index
    // and not by those of all its descendants.
    const RestPoseSolver& rig = *r_.rig;
    for (int32_t i = 0; i < rig.BoneCount(); ++i) {
      const auto& bone = rig.Bones()[static_cast<std::size_t>(i)];
      EXPECT_TRUE(Near(bone->localPosition(), rig.LocalPositions()[static_cast<std::size_t>(i)], tolerance)) << i;
      EXPECT_TRUE(SameRotation(bone->localRotation(), rig.LocalRotations()[static_cast<std::size_t>(i)])) << i;
    }
  }
  // Looks at the transforms themselves and not at the solver's pose, because what matters here is
  // what was finally written to the scene.
  bool RigFinite() const {
    for (const auto& bone : r_.rig->Bones()) {
      const Vector3 p = bone->localPosition();
      const Quaternion q = bone->localRotation();
      for (const float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) {
        if (!std::isfinite(v)) return false;
      }
    }
    return true;
  }
};

TEST_F(BodySolverBTest, InitBuildsTheRecordsAndNeedsBothProfilesAndTheHelpers) {
  Bind();
  ASSERT_TRUE(Init());
  EXPECT_TRUE(solver_->Initialised());
  ASSERT_EQ(solver_->LimbConfigs().size(), 16u);
  // Types 3 and 6 come before the rest, which follow in ascending order; code that indexes the
  // records by limb type would pick the wrong one.
  const int32_t order[] = {3, 6, 1, 2, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(solver_->LimbConfigs()[i].LimbType(), order[i]);
  ASSERT_EQ(solver_->LimbStates().size(), 4u);
  // States and segment twists share the order of kMainLimbs, so one index serves both lists.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(solver_->LimbStates()[i]->LimbType(), BodySolverB::kMainLimbs[i]);
    EXPECT_EQ(solver_->SegmentTwists()[i].LimbType(), BodySolverB::kMainLimbs[i]);
  }
  EXPECT_FALSE(solver_->LimbPlanePass()->Enabled());

  // An unbound source: false, nothing changes.
  RigProfileTablesB unbound;
  BodySolverB other(unbound, *p_.plain);
  std::vector<RigValidationIssueB> issues;
  // A source without a bound rig is refused before any record is built, hence the empty list
  // below.
  EXPECT_FALSE(other.Init(issues));
  EXPECT_TRUE(other.LimbConfigs().empty());
  // No IK helpers installed: false with one issue.
  test_support::ScopedSeam<IIkHelpersFactoryB> none{nullptr};
  BodySolverB bare(*p_.tables, *p_.plain);
  EXPECT_FALSE(bare.Init(issues));
  // The list is the one already passed to the unbound solver, so a count of 1 also shows that the
  // earlier refusal added nothing.
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_EQ(issues[0].Code(), rig_issue_codes_b::kNoIkHelpers);
}

TEST_F(BodySolverBTest, BeforeInitAndWithEveryStepOffTheRigShowsItsRestPose) {
  Bind();
  BodySolverB idle(*p_.tables, *p_.plain);
  // A null input is allowed here, as an uninitialised solver returns without using it.
  idle.Update(true, true, true, true, nullptr, kDt, nullptr);  // not initialised: nothing
  ASSERT_TRUE(Init());
  // Move the rig away from rest; a solve with every step off restores the rest pose.
  for (const auto& bone : r_.rig->Bones()) bone->SetLocalRotation(Quaternion::Euler(10, 20, 30));
  // With no step enabled the solver needs no input, yet it still writes all bones, so the turned
  // rig comes back to rest.
  solver_->Update(false, false, false, false, nullptr, kDt, nullptr);
  ExpectRigAtRest();
}

TEST_F(BodySolverBTest, TheSourceRestPoseSolvesToTheTargetRestPose) {
  Bind();
  ASSERT_TRUE(Init());
  // The source profile's rest pose (its hands relaxed), as 6.112 promises identity for it.
  RigWorldPoseSnapshot input(*p_.tables->RestPose());
  const Matrix4x4 root = input.LocalRef(0);
  // Repeated frames would let a small error held in the limb states grow, which a single frame
  // would hide.
  for (int frame = 0; frame < 3; ++frame) solver_->Update(true, true, true, true, &input, kDt, nullptr);
  // The caller's bone 0 ends as it began.
  EXPECT_EQ(input.LocalRef(0), root);
  ExpectRigAtRest(1e-4f);
  EXPECT_EQ(solver_->LimbFlags(), engine::Vector2(0, 0));
}

TEST_F(BodySolverBTest, TheRootWeightIsClampedBeforeThePreAlignment) {
  Bind();
  const Vector3 moved(0.3f, 0, 0);
  const struct {
    float weight;
    bool follows;
  } cases[] = {{0.0f, false}, {-1.0f, false}, {1.0f, true}, {3.0f, true}};
  // A weight of -1 must act as 0 and 3 as 1. Unclamped, the 0.3 move would become -0.3 or 0.9 and
  // the root stage would see neither of the two expected places.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.weight);
    // The weight is changed before Init, which is repeated in each round so that the solver takes
    // up the new value.
    data_->Transform->FactorA = c.weight;
    ASSERT_TRUE(Init());
    RigWorldPoseSnapshot input(*p_.tables->RestPose());
    const Matrix4x4 root = input.LocalRef(0);
    input.SetLocalMatrix(0, Matrix4x4::TRS(root.GetPosition() + moved, root.rotation(), Vector3::one));
    input.UpdateGlobalsFrom(0);
    solver_->Update(true, false, false, false, &input, kDt, nullptr);
    // The root stage sees the input root pre-aligned between the source's rest root and its own.
    const Vector3 rest = p_.tables->RestPose()->GlobalRef(0).GetPosition();
    EXPECT_TRUE(Near(helpers_->rootStage->lastInputRoot, c.follows ? rest + moved : rest, 1e-5f));
    // The pre-alignment changes bone 0 for the root stage only; the caller must get its snapshot
    // back with the moved root, not the blended one.
    EXPECT_EQ(input.LocalRef(0), Matrix4x4::TRS(root.GetPosition() + moved, root.rotation(), Vector3::one));
  }
}

TEST_F(BodySolverBTest, ResetRestoresTheBendDirectionsAndClearsTheLimbs) {
  Bind();
  BodySolverB idle(*p_.tables, *p_.plain);
  // Both solvers share these flags, so a changed direction would betray a Reset that acts before
  // Init.
  p_.tables->BoneFlags()->ArmBend1 = Vector3::up;
  idle.Reset();  // not initialised: nothing
  EXPECT_EQ(p_.tables->BoneFlags()->ArmBend1, Vector3::up);
  ASSERT_TRUE(Init());
  // Gives the limb a state that differs from a fresh one, without which the checks after Reset
  // would prove little.
  State(1).SetFloorLift(0.3f);
  solver_->Reset();
  const RigBoneFlagsB& flags = *p_.tables->BoneFlags();
  EXPECT_EQ(flags.ArmBend1, Vector3::back);
  EXPECT_EQ(flags.ArmBend2, Vector3::back);
  EXPECT_EQ(flags.LegBend1, Vector3::forward);
  EXPECT_EQ(flags.LegBend2, Vector3::forward);
  EXPECT_EQ(State(1).FloorLift(), 0.0f);
  EXPECT_TRUE(State(1).FirstFrame());
  // A lower bound, because Init may also reset the stage.
  EXPECT_GE(helpers_->rootStage->resets, 1);
}

TEST_F(BodySolverBTest, NoNonFiniteValueReachesATransform) {
  Bind();
  ASSERT_TRUE(Init());
  RigWorldPoseSnapshot input = Capture();
  // A broken input bone (arm 4's upper arm).
  const int32_t upper = State(4).SourceRootBone();
  // One bone filled with NaN spreads to the globals of its whole subtree once they are updated, so
  // the hand below it is broken as well.
  Matrix4x4 bad;
  for (int e = 0; e < 16; ++e) bad[e] = std::numeric_limits<float>::quiet_NaN();
  input.SetLocalMatrix(upper, bad);
  input.UpdateGlobalsFrom(upper);
  for (int frame = 0; frame < 3; ++frame) {
    solver_->Update(true, true, true, true, &input, kDt, nullptr);
    EXPECT_TRUE(RigFinite()) << frame;
  }
  // dt of 0, a negative dt, a NaN dt, and a long pause after a reset: all finite.
  RigWorldPoseSnapshot clean = Capture();
  // The same solver goes on from the broken frames, so a NaN kept in a smoothed value would
  // surface here although this input is finite. The working pose is checked too, which the broken
  // input above is not held to.
  for (const float dt : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 5.0f, kDt}) {
    SCOPED_TRACE(dt);
    // Only the five-second step follows a reset; the others act on the state that the previous
    // frames left.
    if (dt == 5.0f) solver_->Reset();
    solver_->Update(true, true, true, true, &clean, dt, nullptr);
    EXPECT_TRUE(RigFinite());
    EXPECT_TRUE(test_support::AllFinite(solver_->WorkingPose()));
  }
}

TEST_F(BodySolverBTest, TheWriteBackKeepsTheRestLocalOfABoneThatDidNotSolve) {
  Bind();
  PoseHierarchy work(*p_.plain->RestPose());
  const auto arm = p_.plain->GetJointSlot(4);
  // The chain position just before the one marked by Kind3Position, looked up so that the test
  // does not depend on a fixed bone number.
  const int32_t forearm = arm->BoneIndices()[static_cast<std::size_t>(arm->Kind3Position() - 1)];
  Matrix4x4 bad = work.LocalRef(forearm);
  // An infinite y translation; the rest of the matrix stays valid, so the write-back cannot rely
  // on the rotation to notice it.
  bad.m13 = std::numeric_limits<float>::infinity();
  work.SetLocalMatrix(forearm, bad);
  work.UpdateGlobalsFrom(0);
  // Turns the rig away from rest first, otherwise a bone that was skipped and one that was
  // restored would look the same.
  for (const auto& bone : r_.rig->Bones()) bone->SetLocalRotation(Quaternion::Euler(10, 20, 30));
  int32_t first = -1;
  // The result counts the bones that were not solved, at least the forearm itself. The first of
  // them is reported as a rig index, so the joint index is converted before the comparison.
  EXPECT_GE(p_.plain->ApplySolvedPose(work, &first), 1);
  EXPECT_EQ(first, p_.plain->IndexOfJoint(forearm));
  EXPECT_TRUE(RigFinite());
  ExpectRigAtRest();  // everything else solved to rest; the broken bone and its subtree kept it
}

TEST_F(BodySolverBTest, ParallelAndSerialFramesAgree) {
  Bind();
  ASSERT_TRUE(Init());
  // Both solvers write to the same rig, which does no harm because the comparison below reads each
  // one's own working pose.
  BodySolverB serial(*p_.tables, *p_.plain);
  serial.SetParallelMode(engine::ParallelMode::Serial);
  ASSERT_TRUE(serial.Init(issues_));
  // This solver is made by hand and must be given the fixture's data explicitly, or the two would
  // differ by their settings.
  serial.ApplySolverData(*data_);
  // A small grain cuts the limb work into more pieces, so that it really is divided among workers.
  solver_->LimbPass().SetGrain(3);
  for (uint32_t frame = 0; frame < 20; ++frame) {
    const PoseHierarchy pose = test_support::RandomPose(*p_.tables->RestPose(), frame, 30.0f);
    // Each solver gets its own snapshot, since Update changes bone 0 of its input while it runs.
    RigWorldPoseSnapshot a(pose);
    RigWorldPoseSnapshot b(pose);
    solver_->Update(true, true, true, true, &a, kDt, nullptr);
    serial.Update(true, true, true, true, &b, kDt, nullptr);
    for (int32_t i = 0; i < a.BoneCount(); ++i) {
      // Exact equality is intended: limbs must not read each other's results within a pass, or the
      // order of the workers would show in the last bits. The states also carry over 20 frames, so
      // an early difference would persist.
      ASSERT_EQ(solver_->WorkingPose().LocalRef(i), serial.WorkingPose().LocalRef(i)) << frame << " " << i;
    }
  }
}

}  // namespace
}  // namespace appweave
