// The frames the limb solver's offsets act in: a limb target's pivot turn and shift taken in the
// end bone's rest frame and applied after the target's own frame, a clavicle's first pair in the
// rest pose's world axes and its second in its own rest axes, and the head pass returning the head
// to its world rotation from before the limb solver ran. Bones with turned rest rotations tell the
// frames apart.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/solver_gen2/LimbSolverB.h"
#include "app/solver_gen2/RigProfilePlainB.h"
#include "app/solver_gen2/RigProfileTablesB.h"
#include "tests/app/solver_gen2/SolverTestSupport.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using S = SkeletonDefinition;
using test_support::Near;
using test_support::SameRotation;

constexpr float kDt = 1.0f / 60.0f;
constexpr float kPositionTolM = 1e-5f;
constexpr float kRotationTol = 1e-6f;  // 1 - |dot| of unit quaternions

Quaternion Turn(float degrees, Vector3 axis) { return Quaternion::AngleAxis(degrees, axis); }

class LimbSolverBOffsetFramesTest : public test_support::Gen2SolverTest {
 protected:
  // Binds a humanoid whose bone rests turned by turn (its children keep their world poses).
  void BindTurned(int32_t bone, Quaternion turn) {
    r_ = test_support::BuildGen2Rig();
    const auto& t = r_.humanoid.Bone(bone);
    std::vector<std::pair<Vector3, Quaternion>> kept;
    for (int i = 0; i < t->childCount(); ++i) kept.emplace_back(t->GetChild(i)->position(), t->GetChild(i)->rotation());
    t->SetLocalRotation(turn * t->localRotation());
    for (int i = 0; i < t->childCount(); ++i) {
      t->GetChild(i)->SetPositionAndRotation(kept[static_cast<std::size_t>(i)].first,
                                             kept[static_cast<std::size_t>(i)].second);
    }
    r_.rig->ComputeRestPose();
    r_.skeleton->Setup(r_.humanoid.Bone(S::Hips));
    p_ = test_support::BindBoth(r_);
    ASSERT_TRUE(Init());
  }
  LimbSolverB& Solver() { return *solver_->LimbSolver(); }
};

TEST_F(LimbSolverBOffsetFramesTest, ALimbTargetTurnsAboutItsPivotInItsOwnFrameThenShiftsAndTurns) {
  Bind();
  ASSERT_TRUE(Init());
  LimbEndOffsetB& e = *Solver().State.LimbEnds()[2];  // arm A
  e.PivotRotation = {0, 90, 0};
  e.PivotPosition = {0, 0.1f, 0};
  e.TargetPosition = {0.01f, 0.02f, 0.03f};
  e.TargetRotation = {0, 0, 90};
  LimbTargetsB targets;
  targets.Positions[2] = {0.5f, 1.4f, 0.0f};
  targets.Rotations[2] = Turn(90, Vector3::right);
  Solver().AdjustLimbTarget(4, &State(4), targets);
  // The hand rests unturned, so the pivot motion in its rest frame is W = TRS(pivot shift, qy(90)),
  // and the target becomes T x W, then shifted and turned:
  //   position = p + qx(90) (0, 0.1, 0) + (0.01, 0.02, 0.03) = (0.5, 1.4, 0) + (0, 0, 0.1) + ... =
  //              (0.51, 1.42, 0.13);
  //   rotation = qz(90) qx(90) qy(90) = (0, 0.707107, 0.707107, 0).
  // W x T would give (0.01, 1.52, -0.47) and qz(90) qy(90) qx(90).
  EXPECT_TRUE(Near(targets.Positions[2], {0.51f, 1.42f, 0.13f}, kPositionTolM));
  EXPECT_TRUE(SameRotation(targets.Rotations[2], Quaternion(0, 0.707107f, 0.707107f, 0), kRotationTol));
}

TEST_F(LimbSolverBOffsetFramesTest, AClavicleOffsetsFirstPairUsesWorldAxesAndItsSecondItsOwn) {
  // Clavicle A (left, at (-0.05, 1.45, 0)) rests turned 90 degrees about y: its own x axis is the
  // world's -z.
  const Quaternion rest = Turn(90, Vector3::up);
  BindTurned(S::LeftShoulder, rest);
  const int32_t clavicle = p_.plain->ClavicleIndexA();
  ASSERT_TRUE(SameRotation(p_.plain->RestPose()->GlobalRef(clavicle).rotation(), rest, kRotationTol));
  const Vector3 hand = p_.plain->RestPose()->GlobalRef(State(4).TargetEndBone()).GetPosition();
  ASSERT_TRUE(Near(hand, {-0.72f, 1.45f, 0.0f}, kPositionTolM));

  // World axes: the clavicle moves 5 cm along world x to (0, 1.45, 0) and turns 30 degrees about
  // world z; the arm's target (at the hand) rides along: (0, 1.45, 0) + qz(30) (-0.67, 0, 0) =
  // (-0.580237, 1.115, 0).
  ClavicleOffsetB world;
  world.Position = {0.05f, 0, 0};
  world.Rotation = {0, 0, 30};
  PoseHierarchy work(*p_.plain->RestPose());
  LimbTargetsB targets;
  targets.Positions[2] = hand;
  targets.Rotations[2] = Quaternion::identity;
  Solver().ApplyClavicleOffset(world, clavicle, work, targets, 2);
  EXPECT_TRUE(Near(work.GlobalRef(clavicle).GetPosition(), {0.0f, 1.45f, 0.0f}, kPositionTolM));
  EXPECT_TRUE(SameRotation(work.GlobalRef(clavicle).rotation(), Turn(30, Vector3::forward) * rest, kRotationTol));
  EXPECT_TRUE(Near(targets.Positions[2], {-0.580237f, 1.115f, 0.0f}, kPositionTolM));
  EXPECT_TRUE(SameRotation(targets.Rotations[2], Turn(30, Vector3::forward), kRotationTol));

  // Own axes: the same numbers move it 5 cm along its own x (world -z) to (-0.05, 1.45, -0.05) and
  // turn it about its own z; no target moves.
  PoseHierarchy own(*p_.plain->RestPose());
  Solver().ApplyBoneLocalOffset({0.05f, 0, 0}, {0, 0, 30}, clavicle, own);
  EXPECT_TRUE(Near(own.GlobalRef(clavicle).GetPosition(), {-0.05f, 1.45f, -0.05f}, kPositionTolM));
  EXPECT_TRUE(SameRotation(own.GlobalRef(clavicle).rotation(), rest * Turn(30, Vector3::forward), kRotationTol));
}

TEST_F(LimbSolverBOffsetFramesTest, TheHeadReturnsToItsWorldRotationFromBeforeTheLimbSolver) {
  // The head rests turned 30 degrees about x; the working pose's trunk end is turned 20 degrees
  // about z, so the head's world rotation before the limb solver is qz(20) qx(30) =
  // (0.254887, 0.044943, 0.167731, 0.951251), neither its rest rotation nor its local one.
  const Quaternion rest = Turn(30, Vector3::right);
  BindTurned(S::Head, rest);
  data_->Offsets->HeadOffsets->FollowWeight = 0.0f;
  solver_->ApplySolverData(*data_);
  const int32_t head = Solver().HeadBone();
  PoseHierarchy work(*p_.plain->RestPose());
  TurnWorld(work, p_.plain->GetJointSlot(JointType::Trunk)->BoneIndices().back(), Turn(20, Vector3::forward));
  const Vector3 before = work.GlobalRef(head).GetPosition();
  LimbTargetsB targets = Solver().ReadTargetsFromPose(work);
  Solver().Run(*p_.tables->RestPose(), work, targets, nullptr, false, false, kDt);
  EXPECT_TRUE(SameRotation(work.GlobalRef(head).rotation(), Quaternion(0.254887f, 0.044943f, 0.167731f, 0.951251f),
                           kRotationTol));
  EXPECT_TRUE(Near(work.GlobalRef(head).GetPosition(), before, kPositionTolM));

  // The head offset is taken in the head's own rest axes: from rest, 5 cm along its z, which is
  // qx(30) (0, 0, 0.05) = (0, -0.025, 0.043301), and a turn about its own y.
  data_->Offsets->HeadOffsets->FollowWeight = 1.0f;
  data_->Offsets->HeadOffsets->Position = {0, 0, 0.05f};
  data_->Offsets->HeadOffsets->Rotation = {0, 20, 0};
  solver_->ApplySolverData(*data_);
  PoseHierarchy still(*p_.plain->RestPose());
  Solver().ApplyHeadOffset(still, rest);
  EXPECT_TRUE(Near(still.GlobalRef(head).GetPosition(), {0.0f, 1.595f, 0.043301f}, kPositionTolM));
  EXPECT_TRUE(SameRotation(still.GlobalRef(head).rotation(), rest * Turn(20, Vector3::up), kRotationTol));
}

}  // namespace
}  // namespace appweave
