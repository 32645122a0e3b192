// The second generation end to end: through the avatar's SolverHost (the real first-generation
// definition and factories), the second-generation host and solver with the IK library's helpers,
// a 55-bone source onto a target of 150 bones. Its own binary: it links the IK library.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>

#include "app/avatar/RigMappingAsset.h"
#include "app/avatar/RigSource.h"
#include "app/avatar/SolverHost.h"
#include "app/ik/IkHelpersFactoryB.h"
#include "app/pose/PoseKinematicsFactory.h"
#include "app/solver_gen1/BodySolverGen1Factory.h"
#include "app/solver_gen1/BoneNameAliasTable.h"
#include "app/solver_gen1/SkeletonDefinitionA.h"
#include "app/solver_gen2/SolverGen2Factory.h"
#include "app/solver_gen2/SolverHostB.h"
#include "tests/app/solver_gen2/Gen2TestSupport.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using S = SkeletonDefinition;
using test_support::Near;
using test_support::SameRotation;

constexpr SolveSwitches kAllSteps{true, true, true, true};
constexpr float kDt = 1.0f / 60.0f;
// The chain solves of the five-joint target limbs (two roll bones each) reach their targets within
// these; the clips below measure at most 2.14 mm at a wrist and 1.74 mm at an ankle.
constexpr float kWristTolM = 0.003f;
constexpr float kAnkleTolM = 0.003f;

class SolverHostBEndToEnd : public test_support::SceneTest {
 protected:
  void SetUp() override {
    InstallPoseKinematics();
    InstallBodySolverGen1();
    InstallSolverGen2();
    InstallIkHelpersB();
    source_ = test_support::BuildGen2Rig();
  }
  // The avatar's first-generation definition of the target, asking for the second generation,
  // its slots the target's chains.
  std::shared_ptr<SkeletonDefinitionA> DefinitionA() const {
    auto definition = SkeletonDefinitionA::FromBinding(*target_.rig);
    definition->FromJsonOverwrite(test_support::ChainDefinition(target_)->ToJson());
    for (int32_t which = 0; which < 3; ++which) definition->OptionsA().SetSetupSwitch(which, false);
    return definition;
  }
  std::shared_ptr<RigSource> Source() const {
    return std::make_shared<RigSource>(source_.skeleton, source_.rig, std::make_shared<BoneNameAliasTable>(*source_.rig));
  }
  // A host over the target, set up (and bound unless told otherwise), with data whose finger steps
  // keep a rest pose at rest.
  std::unique_ptr<SolverHost> MakeHost(bool bind = true) {
    auto host = std::make_unique<SolverHost>();
    host->Setup(DefinitionA(), target_.rig);
    if (bind) {
      host->BindRig(Source());
      HostB(*host).ApplySolverData(*test_support::NeutralSolverData());
    }
    return host;
  }
  static SolverHostB& HostB(SolverHost& host) { return dynamic_cast<SolverHostB&>(*host.HostB()); }
  void ExpectTargetAtRest(float tolerance) const {
    const RestPoseSolver& rig = *target_.rig;
    for (int32_t i = 0; i < rig.BoneCount(); ++i) {
      const auto& bone = rig.Bones()[static_cast<std::size_t>(i)];
      EXPECT_TRUE(Near(bone->localPosition(), rig.LocalPositions()[static_cast<std::size_t>(i)], tolerance)) << i;
      EXPECT_TRUE(SameRotation(bone->localRotation(), rig.LocalRotations()[static_cast<std::size_t>(i)], tolerance))
          << i;
    }
  }
  // Scales the target's local offsets of bones by factor: the limbs they end change length.
  void ScaleTargetBones(std::initializer_list<int32_t> bones, float factor) {
    for (const int32_t b : bones) {
      const auto bone = target_.humanoid.Bone(b);
      bone->SetLocalPosition(bone->localPosition() * factor);
    }
    target_.rig->ComputeRestPose();
  }
  static Vector3 Position(const test_support::Gen2Rig& rig, int32_t bone) {
    return rig.humanoid.Bone(bone)->position();
  }
  // Target over source length of the limb from first to end (as they stand now).
  float LengthRatio(int32_t first, int32_t end) const {
    return (Position(target_, end) - Position(target_, first)).magnitude() /
           (Position(source_, end) - Position(source_, first)).magnitude();
  }
  // Where the target's limb end belongs: the source limb scaled by ratio from the target's first bone.
  Vector3 ScaledSourceEnd(int32_t first, int32_t end, float ratio) const {
    return Position(target_, first) + (Position(source_, end) - Position(source_, first)) * ratio;
  }
  bool TargetFinite() const {
    for (const auto& bone : target_.rig->Bones()) {
      const Vector3 p = bone->localPosition();
      const Quaternion q = bone->localRotation();
      for (const float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) {
        if (!std::isfinite(v)) return false;
      }
    }
    return true;
  }

  test_support::Gen2Rig source_;
  test_support::Gen2Rig target_ = test_support::BuildWideTargetRig({2, 0, 0});
};

TEST_F(SolverHostBEndToEnd, BindsA55BoneSourceOntoA150BoneTargetAndKeepsTheRestPose) {
  ASSERT_EQ(target_.rig->BoneCount(), 150);
  auto host = MakeHost(false);
  ASSERT_NE(host->HostB(), nullptr);
  // Before binding a solve does nothing.
  host->Solve(kAllSteps, nullptr, kDt, nullptr, std::nullopt);
  EXPECT_FALSE(host->IsReady());
  EXPECT_EQ(host->GetRigObject(), nullptr);

  host->BindRig(Source());
  HostB(*host).ApplySolverData(*test_support::NeutralSolverData());
  ASSERT_TRUE(host->IsReady());
  EXPECT_NE(host->GetRigObject(), nullptr);
  EXPECT_EQ(host->GetReferenceBoneIndex(), target_.Id(S::Hips));
  // The trunk's bones after the first each get a spine offset.
  SolverHostB& hostB = HostB(*host);
  const auto trunk = hostB.Plain().GetJointSlot(JointType::Trunk)->BoneIndices().size();
  ASSERT_GE(trunk, 2u);
  EXPECT_EQ(hostB.GetSolverData()->Offsets->TrunkOffsets->BoneOffsets->size(), trunk - 1);
  // Only the reference bone is marked: the rig's hierarchy is the definition's.
  const auto& mask = host->BoneFlags();
  ASSERT_EQ(mask.size(), 150u);
  for (std::size_t i = 0; i < mask.size(); ++i) EXPECT_EQ(mask[i], static_cast<int32_t>(i) == target_.Id(S::Hips)) << i;

  // The source profile's rest pose as input leaves every target bone at its rest local pose.
  RigWorldPoseSnapshot input(*hostB.Tables().RestPose());
  for (int frame = 0; frame < 3; ++frame) host->Solve(kAllSteps, &input, kDt, nullptr, std::nullopt);
  ExpectTargetAtRest(1e-5f);
}

TEST_F(SolverHostBEndToEnd, OnAClipEachWristFollowsTheSourceArmScaledToTheTargetArm) {
  // A longer target forearm: the arms' proportions differ.
  ScaleTargetBones({S::LeftHand, S::RightHand}, 1.3f);
  auto host = MakeHost();
  ASSERT_TRUE(host->IsReady());
  const struct {
    int32_t upper;
    int32_t hand;
  } arms[] = {{S::LeftArm, S::LeftHand}, {S::RightArm, S::RightHand}};
  float ratio[2];
  for (int a = 0; a < 2; ++a) {
    ratio[a] = LengthRatio(arms[a].upper, arms[a].hand);
    ASSERT_GT(ratio[a], 1.05f);
  }
  const Quaternion restUpper[2] = {source_.humanoid.Bone(S::LeftArm)->localRotation(),
                                   source_.humanoid.Bone(S::RightArm)->localRotation()};
  const Quaternion restFore[2] = {source_.humanoid.Bone(S::LeftForeArm)->localRotation(),
                                  source_.humanoid.Bone(S::RightForeArm)->localRotation()};
  for (int frame = 0; frame < 60; ++frame) {
    SCOPED_TRACE(frame);
    const float t = static_cast<float>(frame) / 60.0f;
    // Fast arm moves: down toward the body and forward, elbows bending.
    const float swing = 60.0f * std::sin(6.2831853f * t);
    const float lift = 40.0f * std::sin(12.566371f * t);
    const float bend = 45.0f + 40.0f * std::sin(6.2831853f * t);
    source_.humanoid.Bone(S::LeftArm)->SetLocalRotation(Quaternion::Euler(0, swing, lift) * restUpper[0]);
    source_.humanoid.Bone(S::RightArm)->SetLocalRotation(Quaternion::Euler(0, -swing, -lift) * restUpper[1]);
    source_.humanoid.Bone(S::LeftForeArm)->SetLocalRotation(Quaternion::Euler(0, bend, 0) * restFore[0]);
    source_.humanoid.Bone(S::RightForeArm)->SetLocalRotation(Quaternion::Euler(0, -bend, 0) * restFore[1]);
    host->Solve(kAllSteps, nullptr, kDt, nullptr, std::nullopt);
    for (int a = 0; a < 2; ++a) {
      const Vector3 expected = ScaledSourceEnd(arms[a].upper, arms[a].hand, ratio[a]);
      // The wrist target is the source arm scaled by Lt / Ls from the target's upper arm; the
      // chain solve of the five-joint target arm reaches it.
      const Vector3 target = HostB(*host).Solver().FrameTargets().Positions[static_cast<std::size_t>(2 + a)] + Vector3(2, 0, 0);
      EXPECT_LT((target - expected).magnitude(), 1e-4f) << a;
      EXPECT_LT((Position(target_, arms[a].hand) - expected).magnitude(), kWristTolM) << a;
    }
  }
  EXPECT_TRUE(TargetFinite());
}

TEST_F(SolverHostBEndToEnd, OnALegClipEachAnkleFollowsTheSourceLegScaledToTheTargetLeg) {
  // A shorter target shin (its lower half, below the roll bone): the legs' proportions differ, and
  // the target's feet rest above the floor.
  ScaleTargetBones({S::LeftFoot, S::RightFoot}, 0.8f);
  auto host = MakeHost();
  ASSERT_TRUE(host->IsReady());
  const struct {
    int32_t upper;
    int32_t knee;
    int32_t foot;
  } legs[] = {{S::LeftUpLeg, S::LeftLeg, S::LeftFoot}, {S::RightUpLeg, S::RightLeg, S::RightFoot}};
  float ratio[2];
  for (int l = 0; l < 2; ++l) {
    ratio[l] = LengthRatio(legs[l].upper, legs[l].foot);
    ASSERT_LT(ratio[l], 0.97f);
  }
  int checked = 0;
  for (int frame = 0; frame < 120; ++frame) {
    SCOPED_TRACE(frame);
    const float t = static_cast<float>(frame) / 60.0f;
    // The thighs swing +-35 degrees in opposite phase; the knees bend 5 to 55 degrees, twice as
    // fast, in opposite phase too.
    const float thigh[2] = {35.0f * std::sin(3.1415927f * t), -35.0f * std::sin(3.1415927f * t)};
    const float knee[2] = {30.0f - 25.0f * std::cos(6.2831853f * t), 30.0f + 25.0f * std::cos(6.2831853f * t)};
    for (int l = 0; l < 2; ++l) {
      source_.humanoid.Bone(legs[l].upper)->SetLocalRotation(Quaternion::Euler(thigh[l], 0, 0));
      source_.humanoid.Bone(legs[l].knee)->SetLocalRotation(Quaternion::Euler(knee[l], 0, 0));
    }
    host->Solve(kAllSteps, nullptr, kDt, nullptr, std::nullopt);
    for (int l = 0; l < 2; ++l) {
      // The leg pass blends between the leg-length point and the followed point for knee bends of
      // 10 to 30 degrees; outside that band either is the ankle target itself: the source leg
      // scaled by Lt / Ls from the target's hip.
      if (knee[l] >= 10.0f && knee[l] <= 30.0f) continue;
      ++checked;
      const Vector3 expected = ScaledSourceEnd(legs[l].upper, legs[l].foot, ratio[l]);
      EXPECT_LT((Position(target_, legs[l].foot) - expected).magnitude(), kAnkleTolM) << l;
    }
  }
  EXPECT_GT(checked, 120);
  EXPECT_TRUE(TargetFinite());
}

TEST_F(SolverHostBEndToEnd, ARootPlacementLiftsTheReferenceBoneAndKeepsItsRotation) {
  auto host = MakeHost();
  const auto& hips = target_.humanoid.Bone(S::Hips);
  RigWorldPoseSnapshot input(*HostB(*host).Tables().RestPose());
  host->Solve(kAllSteps, &input, kDt, nullptr, std::nullopt);
  const Vector3 solved = hips->position();
  const Quaternion rotation = hips->rotation();
  host->Solve(kAllSteps, &input, kDt, nullptr, Matrix4x4::identity);
  EXPECT_TRUE(Near(hips->position(), solved));
  host->Solve(kAllSteps, &input, kDt, nullptr, Matrix4x4::Translate({0, 1, 0}));
  EXPECT_TRUE(Near(hips->position(), solved + Vector3(0, 1, 0)));
  EXPECT_TRUE(SameRotation(hips->rotation(), rotation));
}

TEST_F(SolverHostBEndToEnd, StoredSolverDataWithMissingPartsOrShortArraysBindsAndSolves) {
  auto definition = DefinitionA();
  definition->FromJsonOverwrite(
      R"({"solverData":{"Transform":null,"Limbs":[{"Params":null}],"Offsets":{"LimbTargets":[],"ArmParents":null},"Hands":null}})");
  SolverHost host;
  host.Setup(definition, target_.rig);
  host.BindRig(Source());
  ASSERT_TRUE(host.IsReady());
  for (const float dt : {kDt, 0.0f, 2.0f, kDt}) {
    host.Solve(kAllSteps, nullptr, dt, nullptr, std::nullopt);
    EXPECT_TRUE(TargetFinite()) << dt;
  }
}

TEST_F(SolverHostBEndToEnd, DegenerateSourcesGiveIssuesAndStillNoNaN) {
  // The source's hips at height 0 and its left arm folded onto its shoulder.
  source_.humanoid.armature->SetLocalPosition({0, -test_support::TPosePosition(S::Hips).y, 0});
  for (const int32_t bone : {S::LeftForeArm, S::LeftHand}) source_.humanoid.Bone(bone)->SetLocalPosition(Vector3::zero);
  source_.rig->ComputeRestPose();
  source_.skeleton->Setup(source_.humanoid.Bone(S::Hips));
  auto host = MakeHost();
  ASSERT_TRUE(host->IsReady());
  const auto& issues = HostB(*host).Issues();
  auto has = [&](int32_t code) {
    for (const auto& issue : issues) {
      if (issue.Code() == code) return true;
    }
    return false;
  };
  EXPECT_TRUE(has(rig_issue_codes_b::kZeroSourceHeight));
  EXPECT_TRUE(has(rig_issue_codes_b::kZeroSourceLimb));
  for (const float dt : {kDt, 0.0f, kDt}) {
    host->Solve(kAllSteps, nullptr, dt, nullptr, std::nullopt);
    EXPECT_TRUE(TargetFinite()) << dt;
  }
}

TEST_F(SolverHostBEndToEnd, AReparentedBoneIsMaskedAndTheRoutineBuildsADefinition) {
  SolverHostB host;
  auto definition = test_support::ChainDefinition(target_);
  // The definition hangs one cloth bone from the hips instead of its strand.
  const int32_t cloth = target_.rig->IndexOfName("Cloth0_1");
  ASSERT_GE(cloth, 0);
  definition->ParentPositions()[static_cast<std::size_t>(cloth)] = target_.Id(S::Hips);
  host.Setup(definition, target_.rig);
  host.BindRig(RigSourceB(source_.skeleton, source_.rig, std::make_shared<BoneNameAliasTable>(*source_.rig)));
  ASSERT_TRUE(host.IsReady());
  EXPECT_TRUE(host.BoneMask()[static_cast<std::size_t>(cloth)]);
  EXPECT_TRUE(host.BoneMask()[static_cast<std::size_t>(target_.Id(S::Hips))]);
  EXPECT_FALSE(host.BoneMask()[static_cast<std::size_t>(target_.Id(S::Spine))]);
  EXPECT_EQ(host.Plain().IndexOfJoint(-1), -1);
  EXPECT_EQ(host.Plain().IndexOfJoint(host.Plain().BoneCount()), -1);
  // Rebinding a definition keeps the host bound and ready.
  host.RebindDefinition(test_support::ChainDefinition(target_));
  EXPECT_TRUE(host.IsReady());
  EXPECT_FALSE(host.BoneMask()[static_cast<std::size_t>(cloth)]);

  // The definition routine: one frame per step, a built definition with the rig's chains at the end.
  std::shared_ptr<SkeletonDefinitionB> built;
  engine::IEnumerator routine =
      SolverHostB::BuildDefinitionRoutine(RigMappingAsset::Instance(), target_.rig, [&](auto d) { built = d; });
  int steps = 0;
  while (routine.MoveNext() && steps < 1000) ++steps;
  ASSERT_NE(built, nullptr);
  EXPECT_TRUE(built->Built());
  EXPECT_FALSE(built->GetJointSlot(JointType::Trunk)->Entries().empty());
  EXPECT_FALSE(SkeletonDefinitionB::SlotsDiffer(*built->GetJointSlot(JointType::ArmA),
                                                *test_support::ChainDefinition(target_)->GetJointSlot(JointType::ArmA)));
  engine::IEnumerator none = SolverHostB::BuildDefinitionRoutine(RigMappingAsset::Instance(), target_.rig, nullptr);
  EXPECT_FALSE(none.MoveNext());
}

TEST_F(SolverHostBEndToEnd, WithoutIkHelpersTheHostIsBoundButNotReady) {
  IkHelpersSeam::Install(nullptr);
  SolverHostB host;
  host.Setup(test_support::ChainDefinition(target_), target_.rig);
  host.BindRig(RigSourceB(source_.skeleton, source_.rig, std::make_shared<BoneNameAliasTable>(*source_.rig)));
  EXPECT_TRUE(host.IsRigBound());
  EXPECT_FALSE(host.IsReady());
  EXPECT_EQ(host.GetRigObject(), nullptr);
  host.Solve(kAllSteps, nullptr, kDt, std::nullopt);  // nothing
  InstallIkHelpersB();
}

}  // namespace
}  // namespace appweave
