// Degenerate rigs: the first-generation solver reports issues (or refuses) and never puts a
// non-finite value on a transform.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "app/avatar/SkeletonDefinition.h"
#include "app/pose/RigWorldPoseSnapshot.h"
#include "platform/engine/base/LogCapture.h"
#include "tests/app/solver_gen1/Gen1TestRig.h"
#include "tests/app/solver_gen1/StageKinematicsDouble.h"
#include "tests/fixtures/AvatarTestSupport.h"
#include "tests/fixtures/ScopedSeam.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using S = SkeletonDefinition;
using test_support::Gen1Rig;
using test_support::RiggedAvatar;

// The kinematics_ member is built with the fixture, so the stage kinematics double is already in
// place when SetUp installs the solver factories, and it stays until the fixture is destroyed. The
// tests build a damaged rig, check what its set-up reported where a report is expected, then run
// the solver over it.
class DegenerateRigTest : public test_support::SceneTest {
 protected:
  void SetUp() override { test_support::InstallGen1Seams(); }

  // A few frames of gently moving input with every step and both stages on; then every transform of
  // the target rig is finite.
  static void SolveAndExpectFinite(Gen1Rig& r, const std::function<void(PoseHierarchy&)>& shape = {}) {
    // The Gen1Rig constructor has already created the stages from the default data, so these
    // switches take effect through the second CreateStages call below. They have to be set before
    // that call.
    r.data->ChainStage->Enabled = r.data->SpringStage->Enabled = r.data->Stance->Enabled = true;
    r.data->Hands->fingerRestBlendA = r.data->Hands->fingerRestBlendB = true;
    r.data->Hands->spreadStrengthA = r.data->Hands->spreadStrengthB = 1.0f;
    (*r.data->Hands->curlA)[0] = 0.5f;
    r.solver->CreateStages(*r.data);
    // The fixed seed gives the same sequence of angles on each run, so a failure can be
    // reproduced.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> angle(-20.0f, 20.0f);
    for (int frame = 0; frame < 20; ++frame) {
      RigWorldPoseSnapshot input = test_support::CaptureInput(r);
      for (int b = 1; b < input.BoneCount(); ++b) {
        const Matrix4x4 local = input.LocalRef(b);
        // Each bone from 1 up keeps its captured local position, gets a new rotation of up to 20
        // degrees either way about x and y, and has its scale set to one. Bone 0 keeps its
        // captured local matrix.
        input.SetLocalMatrix(b, Matrix4x4::TRS(local.GetPosition(), Quaternion::Euler(angle(random), angle(random), 0.0f),
                                               Vector3::one));
      }
      // The globals are rebuilt before shape runs, because a shape callback may read global
      // positions to work out its own edit.
      input.UpdateGlobalsFrom(0);
      if (shape) shape(input);
      // Frame 5 passes a time step of zero, so a division by the step would show up as a
      // non-finite transform. The other 19 frames use 1/60.
      r.solver->Update(true, true, true, true, &input, frame == 5 ? 0.0f : 1.0f / 60.0f, nullptr);
    }
    for (const auto& bone : r.target.rig->Bones()) {
      const Vector3 p = bone->position();
      const Quaternion q = bone->rotation();
      // A failed ASSERT returns from this helper alone, which is why the helper must return void;
      // the calling test carries on.
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
      ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w));
    }
  }
  // Searches the issues that InitA collected while the rig was constructed. The match is on part
  // of the message, so rewording a message can break the tests that look for it.
  static bool HasIssue(const Gen1Rig& r, std::string_view text) {
    for (const auto& issue : r.issues) {
      if (issue.Message().find(text) != std::string::npos) return true;
    }
    return false;
  }

  test_support::ScopedSeam<IStageKinematics> kinematics_{std::make_shared<test_support::StageKinematicsDouble>()};
};

TEST_F(DegenerateRigTest, PelvisAtGroundLevel) {
  RiggedAvatar avatar = test_support::MakeRiggedAvatar();
  avatar.humanoid.armature->SetLocalPosition({0.0f, -1.0f, 0.0f});  // the hips at y = 0
  // MakeRiggedAvatar has already captured a rest pose, so it is captured again after the move;
  // otherwise the profiles would bind to the old height.
  avatar.rig->ComputeRestPose();
  Gen1Rig r(std::move(avatar));
  EXPECT_TRUE(HasIssue(r, "height 0"));
  SolveAndExpectFinite(r);
}

TEST_F(DegenerateRigTest, ZeroLengthSourceLimb) {
  RiggedAvatar source = test_support::MakeRiggedAvatar();
  const Vector3 shoulder = source.humanoid.Bone(S::LeftArm)->position();
  // The forearm is moved before the hand, because moving a parent carries its children along. Both
  // limb segments end up with length zero.
  source.humanoid.Bone(S::LeftForeArm)->SetPosition(shoulder);
  source.humanoid.Bone(S::LeftHand)->SetPosition(shoulder);
  source.rig->ComputeRestPose();
  // The second avatar is undamaged and stands two units away, so the fault lies in the source rig
  // alone.
  Gen1Rig r(std::move(source), test_support::MakeRiggedAvatar({.origin = {2.0f, 0.0f, 0.0f}}));
  EXPECT_TRUE(HasIssue(r, "no length"));
  SolveAndExpectFinite(r);
}

TEST_F(DegenerateRigTest, TwoAndFourBoneFingersAndNoClavicle) {
  engine::LogCapture log;
  Gen1Rig r(test_support::MakeRiggedAvatar(), test_support::MakeRiggedAvatar({.variant = test_support::HumanoidVariant::Extended70}),
            true, [](SkeletonDefinitionA& definition, const RiggedAvatar& target) {
              // Drops the last joint of a slot. The entries are edited in a copy and handed back
              // as a whole through SetEntries, here and in the edits below.
              auto shorten = [&](int32_t type) {
                auto entries = std::vector<JointMapEntry>(definition.GetJointSlot(type)->Entries().begin(),
                                                          definition.GetJointSlot(type)->Entries().end());
                entries.pop_back();
                definition.GetJointSlot(type)->SetEntries(entries);
              };
              shorten(8);
              // The middle finger of hand A gets its tip bone as a fourth joint.
              auto middle = std::vector<JointMapEntry>(definition.GetJointSlot(9)->Entries().begin(),
                                                       definition.GetJointSlot(9)->Entries().end());
              const auto tip = target.humanoid.Bone(S::LeftHandMiddle3)->GetChild(0);
              // The added joint repeats the keypoint of the joint before it, so two entries of
              // this slot share one keypoint.
              middle.push_back(JointMapEntry{target.rig->IndexOfTransform(tip), middle.back().keypoint, 1.0f, 0});
              definition.GetJointSlot(9)->SetEntries(middle);
              // Arm B without its clavicle point.
              auto arm = std::vector<JointMapEntry>(definition.GetJointSlot(5)->Entries().begin(),
                                                    definition.GetJointSlot(5)->Entries().end());
              arm.erase(arm.begin());
              definition.GetJointSlot(5)->SetEntries(arm);
            });
  // The edits ran before the plain profile was bound, so this shows that binding accepts finger
  // chains of two and four joints and an arm that lacks its first point.
  ASSERT_TRUE(r.plain.IsBound());
  SolveAndExpectFinite(r);
}

TEST_F(DegenerateRigTest, CoincidentSourceKnees) {
  Gen1Rig r(test_support::MakeRiggedAvatar());
  int32_t kneeA = 0, kneeB = 0;
  ASSERT_TRUE(r.tables.TryGetBoneIndex(r.source.humanoid.Bone(S::LeftLeg), kneeA));
  ASSERT_TRUE(r.tables.TryGetBoneIndex(r.source.humanoid.Bone(S::RightLeg), kneeB));
  SolveAndExpectFinite(r, [&](PoseHierarchy& input) {
    Matrix4x4 local = input.LocalRef(kneeB);
    // The gap between the knees is measured in world space, but a local translation is expressed
    // in the parent's space, so the gap goes through the parent's inverse as a direction. For
    // example, under a parent turned 180 degrees about y, a world gap of 0.2 along x becomes -0.2
    // locally.
    const Vector3 shift = input.GlobalRef(input.ParentIndices()[static_cast<size_t>(kneeB)])
                              .inverse()
                              .MultiplyVector(input.GlobalRef(kneeA).GetPosition() - input.GlobalRef(kneeB).GetPosition());
    local.m03 += shift.x;
    local.m13 += shift.y;
    local.m23 += shift.z;
    input.SetLocalMatrix(kneeB, local);
    // Only the moved knee and the bones below it have stale globals, so the rebuild starts there.
    input.UpdateGlobalsFrom(kneeB);
  });
}

}  // namespace
}  // namespace appweave
