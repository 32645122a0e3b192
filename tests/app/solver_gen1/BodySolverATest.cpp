/*
 * Runs the whole solver on captured poses and compares its working pose, and in places the rig's
 * transforms, with the input or the rest pose. A test captures the source rig, may edit local
 * matrices and refresh the globals, then passes the snapshot to Update. The solver needs InitA and
 * then CreateStages before a full Update; the test rig does both unless built with init=false,
 * which two tests use to check the incomplete states. Source and target bones are numbered by
 * different profiles, so indices must not be mixed between the input and the working pose.
 */
#include "app/solver_gen1/BodySolverA.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "app/avatar/SkeletonDefinition.h"
#include "app/foundation/Errors.h"
#include "app/pose/RigWorldPoseSnapshot.h"
#include "tests/app/solver_gen1/Gen1TestRig.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using S = SkeletonDefinition;
using test_support::Gen1Rig;

// Used where the solver should reproduce a pose up to float rounding; checks that demand exact
// equality pass 0.0f instead.
constexpr float kPoseTolerance = 1e-5f;  // model units and matrix elements

class BodySolverATest : public test_support::SceneTest {
 protected:
  // The seams are installed before any test body builds its Gen1Rig.
  void SetUp() override { test_support::InstallGen1Seams(); }

  // The tables profile's capture of the source rig, as the concrete snapshot.
  static int32_t SourceBone(Gen1Rig& r, int32_t skeletonBone) {
    // Stays 0 if the lookup fails. The EXPECT records the failure but does not stop the test, so
    // later checks would then look at bone 0.
    int32_t position = 0;
    EXPECT_TRUE(r.tables.TryGetBoneIndex(r.source.humanoid.Bone(skeletonBone), position));
    return position;
  }
  // Looks the bone up in the plain profile, whose numbering matches WorkingPose; SourceBone's
  // result indexes captured input instead.
  static int32_t TargetBone(Gen1Rig& r, int32_t skeletonBone) {
    int32_t position = 0;
    EXPECT_TRUE(r.plain.TryGetBoneIndex(r.target.humanoid.Bone(skeletonBone), position));
    return position;
  }
};

TEST_F(BodySolverATest, InitBuildsSixteenRecordsAndFourStatesInTheirOrder) {
  Gen1Rig r(test_support::MakeRiggedAvatar());
  ASSERT_TRUE(r.initialised);
  EXPECT_TRUE(r.issues.empty());
  // The order is not numeric: types 3 and 6 come first, then 1, 2, 4 and 5, then 7 to 16. Code
  // that indexes the records by limb type would pick the wrong one, since index 1 holds type 6.
  const int32_t expected[16] = {3, 6, 1, 2, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  ASSERT_EQ(r.solver->LimbConfigs().size(), 16u);
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(r.solver->LimbConfigs()[i]->LimbType(), expected[i]);
  ASSERT_EQ(r.solver->LimbStates().size(), 4u);
  ASSERT_EQ(r.solver->SegmentTwists().size(), 4u);
  // States and segment twists share an index, so entry 2 of both belongs to limb type 4, whose
  // record sits at index 4 of LimbConfigs.
  const int32_t main[4] = {1, 2, 4, 5};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(r.solver->LimbStates()[i]->LimbType, main[i]);
    EXPECT_TRUE(r.solver->LimbStates()[i]->Valid);
    EXPECT_EQ(r.solver->SegmentTwists()[i]->LimbType(), main[i]);
  }
  // Default data: no stage.
  EXPECT_EQ(r.solver->ChainStage(), nullptr);
  EXPECT_EQ(r.solver->SpringStage(), nullptr);
}

TEST_F(BodySolverATest, UpdateBeforeInitLeavesTheRigUntouched) {
  Gen1Rig r(test_support::MakeRiggedAvatar(), std::nullopt, /*init=*/false);
  const auto bone = r.target.humanoid.Bone(S::LeftForeArm);
  // A bend away from rest makes any write by the solver visible; a bone left at rest could be
  // overwritten with rest and still pass.
  bone->SetLocalRotation(Quaternion::Euler(0.0f, 0.0f, 40.0f));
  r.solver->Update({true, true, true, true}, nullptr, 1.0f / 60.0f, nullptr);
  EXPECT_TRUE(test_support::SameRotation(bone->localRotation(), Quaternion::Euler(0.0f, 0.0f, 40.0f)));
  EXPECT_FALSE(r.solver->IsInitialised());
}

TEST_F(BodySolverATest, RestInputLeavesTheWorkingPoseAtRest) {
  Gen1Rig r(test_support::MakeRiggedAvatar());
  const PoseHierarchy& rest = dynamic_cast<const PoseHierarchy&>(*r.plain.RestPose());
  const PoseHierarchy& work = r.solver->WorkingPose();
  // The limb transfer and the root alignment.
  RigWorldPoseSnapshot input = test_support::CaptureInput(r);
  r.solver->Update(true, true, false, false, &input, 1.0f / 60.0f, nullptr);
  ASSERT_EQ(work.BoneCount(), rest.BoneCount());
  for (int b = 0; b < work.BoneCount(); ++b) {
    EXPECT_TRUE(test_support::Near(work.GlobalRef(b), rest.GlobalRef(b), kPoseTolerance)) << "bone " << b;
  }
  // Every step: only the legs move, because the soft reach limit never lets a leg lock straight
  // (the humanoid's legs are exactly straight at rest): the knees come forward by a few centimetres.
  RigWorldPoseSnapshot again = test_support::CaptureInput(r);
  // With every step enabled the legs do change, so this pass compares positions alone, where the
  // first pass compared whole matrices.
  r.solver->Update(true, true, true, true, &again, 1.0f / 60.0f, nullptr);
  // Tells whether a bone belongs to either leg by searching both leg slots of the plain profile,
  // whose indices are the ones the working pose uses.
  const auto leg = [&](int b) {
    for (const auto* slot : {r.plain.GetJointSlot(JointType::LegA).get(), r.plain.GetJointSlot(JointType::LegB).get()}) {
      for (const int32_t bone : slot->BoneIndices()) {
        if (bone == b) return true;
      }
    }
    return false;
  };
  for (int b = 0; b < work.BoneCount(); ++b) {
    // Leg bones may move up to 0.04 units because of the bent knees; the rest must still match to
    // 1e-5, so a leg correction that leaked into the trunk or arms would show.
    const float tolerance = leg(b) ? 0.04f : kPoseTolerance;
    EXPECT_TRUE(test_support::Near(work.GlobalRef(b).GetPosition(), rest.GlobalRef(b).GetPosition(), tolerance))
        << "bone " << b;
  }
}

TEST_F(BodySolverATest, ARigidTurnOfTheSourceUpperArmReappearsOnTheTarget) {
  Gen1Rig r(test_support::MakeRiggedAvatar());
  RigWorldPoseSnapshot input = test_support::CaptureInput(r);
  const Quaternion turn = Quaternion::Euler(10.0f, 20.0f, -35.0f);
  const int32_t upper = SourceBone(r, S::LeftArm);
  const Matrix4x4 local = input.LocalRef(upper);
  // The turn is multiplied on the left, so it acts in the parent's space on top of the existing
  // local rotation, while the bone's own position stays put.
  input.SetLocalMatrix(upper, Matrix4x4::TRS(local.GetPosition(), turn * local.rotation(), Vector3::one));
  // The forearm and hand keep their local matrices, so their globals have to be recomputed from
  // the upper arm down before they can serve as expected values.
  input.UpdateGlobalsFrom(upper);
  // The limb records alone: no root alignment, stages or leg pass.
  r.solver->Update(false, true, false, false, &input, 1.0f / 60.0f, nullptr);
  const PoseHierarchy& work = r.solver->WorkingPose();
  for (const int32_t bone : {S::LeftArm, S::LeftForeArm, S::LeftHand}) {
    EXPECT_TRUE(test_support::SameRotation(work.GlobalRef(TargetBone(r, bone)).rotation(),
                                           input.GlobalRef(SourceBone(r, bone)).rotation()))
        << bone;
    EXPECT_TRUE(test_support::Near(work.GlobalRef(TargetBone(r, bone)).GetPosition(),
                                   input.GlobalRef(SourceBone(r, bone)).GetPosition()))
        << bone;
  }
  // And on the rig's transforms.
  EXPECT_TRUE(test_support::Near(r.target.humanoid.Bone(S::LeftHand)->position(),
                                 input.GlobalRef(SourceBone(r, S::LeftHand)).GetPosition()));
}

// Both rigs live through all 1000 frames, so a difference in state carried from one frame to the
// next would surface as well as one within a single frame.
TEST_F(BodySolverATest, ParallelAndSerialLimbPassesAreBitIdenticalOverRandomFrames) {
  Gen1Rig parallel(test_support::MakeRiggedAvatar());
  Gen1Rig serial(test_support::MakeRiggedAvatar());
  serial.solver->SetParallelMode(engine::ParallelMode::Serial);
  const RigWorldPoseSnapshot base = test_support::CaptureInput(parallel);
  // The fixed seed makes each run draw the same poses, so a frame number in a failure message can
  // be reproduced.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> angle(-25.0f, 25.0f);
  for (int frame = 0; frame < 1000; ++frame) {
    RigWorldPoseSnapshot a = base;
    for (int b = 0; b < a.BoneCount(); ++b) {
      // Each frame starts from a fresh copy of the base and replaces the rotations, keeping
      // positions, so angles stay within 25 degrees per axis and do not build up over the run.
      const Matrix4x4 local = a.LocalRef(b);
      a.SetLocalMatrix(b, Matrix4x4::TRS(local.GetPosition(),
                                         Quaternion::Euler(angle(random), angle(random), angle(random)), Vector3::one));
    }
    a.UpdateGlobalsFrom(0);
    // Update takes a mutable pose, so each solver gets its own copy and neither can influence the
    // other through the input.
    RigWorldPoseSnapshot b = a;
    parallel.solver->Update(true, true, true, true, &a, 1.0f / 60.0f, nullptr);
    serial.solver->Update(true, true, true, true, &b, 1.0f / 60.0f, nullptr);
    const auto pw = parallel.solver->WorkingPose().GlobalMatrices();
    const auto sw = serial.solver->WorkingPose().GlobalMatrices();
    // Comparing bytes is stricter than comparing floats, since 0 and -0 count as different. Two
    // identical NaNs would pass, however, which is why the loop below also requires finite
    // elements.
    ASSERT_EQ(std::memcmp(pw.data(), sw.data(), pw.size_bytes()), 0) << "frame " << frame;
    for (const Matrix4x4& m : pw) {
      for (int e = 0; e < 16; ++e) ASSERT_TRUE(std::isfinite(m[e])) << "frame " << frame;
    }
  }
}

TEST_F(BodySolverATest, OneRecordsErrorReachesTheCaller) {
  Gen1Rig r(test_support::MakeRiggedAvatar(), std::nullopt, /*init=*/false);
  ASSERT_TRUE(r.solver->InitA(r.issues));
  // Without CreateStages the arm and finger records have no solver-data copies.
  RigWorldPoseSnapshot input = test_support::CaptureInput(r);
  const Matrix4x4 root = input.LocalRef(0);
  // The failure arises inside a limb record, yet it must come out of Update as this exception
  // type, and the caller's root must be left exactly as it was.
  EXPECT_THROW(r.solver->Update(false, true, false, false, &input, 1.0f / 60.0f, nullptr), InvalidOperationError);
  EXPECT_TRUE(test_support::Near(input.LocalRef(0), root, 0.0f));
}

TEST_F(BodySolverATest, PreAlignmentClampsItsWeightAndRestoresTheCallersRoot) {
  // Builds a new rig for each weight, so no solver state passes between the runs and the results
  // can be compared exactly.
  auto solveWithWeight = [](float weight) {
    Gen1Rig r(test_support::MakeRiggedAvatar());
    // The weight is set before CreateStages, the call that hands the data to the solver.
    r.data->Transform->FactorA = weight;
    r.solver->CreateStages(*r.data);
    RigWorldPoseSnapshot input = test_support::CaptureInput(r);
    // Move and turn the incoming root away from the bound root.
    input.SetLocalMatrix(0, Matrix4x4::TRS(Vector3(0.3f, 0.1f, -0.2f), Quaternion::Euler(0.0f, 30.0f, 0.0f),
                                           Vector3::one));
    input.UpdateGlobalsFrom(0);
    const Matrix4x4 before = input.LocalRef(0);
    r.solver->Update(true, true, true, true, &input, 1.0f / 60.0f, nullptr);
    // The alignment may move the root while solving, but the caller's matrix must return bit for
    // bit, hence the zero tolerance.
    EXPECT_TRUE(test_support::Near(input.LocalRef(0), before, 0.0f));
    return r.solver->WorkingPose().GlobalRef(0);
  };
  // 3 must act as 1, and -1 as 0.
  EXPECT_TRUE(test_support::Near(solveWithWeight(3.0f), solveWithWeight(1.0f), 0.0f));
  EXPECT_TRUE(test_support::Near(solveWithWeight(-1.0f), solveWithWeight(0.0f), 0.0f));
  // Guards the two checks above, which would also pass if the weight had no effect at all.
  EXPECT_FALSE(test_support::Near(solveWithWeight(1.0f), solveWithWeight(0.0f), 1e-3f));
}

}  // namespace
}  // namespace appweave
