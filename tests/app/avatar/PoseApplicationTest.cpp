/*
 * Runs poses through SkeletonPose on a generated humanoid and checks both the scene transforms and
 * the arrays passed in. The fixture installs a fake app core whose settings switch root lock and
 * mirroring on, and supplies T-pose positions with identity rotations that each test then alters.
 * ApplyPose and its variants can adjust the root, fingers or whole pose and call an IK rig before
 * the bones are written, while WritePose is tested on its own. Some changes are written back into
 * the caller's arrays, so tests that reuse them depend on the order of calls.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/avatar/SkeletonDefinition.h"
#include "app/avatar/SkeletonPose.h"
#include "platform/engine/base/LogCapture.h"
#include "tests/fixtures/AvatarTestSupport.h"
#include "tests/fixtures/FakeAppCore.h"
#include "tests/fixtures/FakeIkRig.h"
#include "tests/fixtures/HumanoidFixture.h"
#include "tests/fixtures/ScopedSeam.h"

namespace appweave {
namespace {

using engine::Quaternion;
using engine::Ref;
using engine::Vector3;
using S = SkeletonDefinition;
using test_support::Near;
using test_support::SameRotation;

// Holds one humanoid with a SkeletonPose on its armature object. The member order matters: core_
// has to exist before installed_ is built from it, and installed_ is destroyed first, while the
// core is still alive.
class PoseApplicationTest : public test_support::SceneTest {
 protected:
  PoseApplicationTest() : core_(std::make_shared<test_support::FakeAppCore>()), installed_(core_) {}

  void SetUp() override {
    fixture_ = test_support::BuildHumanoid();
    pose_ = fixture_.armature->gameObject()->AddComponent<SkeletonPose>();
    pose_->Setup(fixture_.Bone(S::Hips));
    // Entry 0 of both arrays drives the armature root and entry 1 the hips; the remaining entries
    // follow the bone constants of SkeletonDefinition.
    positions_ = test_support::TPoseLocalPositions();
    rotations_.assign(S::Count, Quaternion::identity);
  }

  Vector3 WorldOf(int32_t bone) const { return fixture_.Bone(bone)->position(); }

  std::shared_ptr<test_support::FakeAppCore> core_;
  test_support::ScopedSeam<IAppCore> installed_;
  test_support::HumanoidFixture fixture_;
  Ref<SkeletonPose> pose_;
  std::vector<Vector3> positions_;
  std::vector<Quaternion> rotations_;
};

TEST_F(PoseApplicationTest, RootLockKeepsHeightTiltAndRollOnly) {
  core_->settings.lockRootInPlace = true;
  struct Case {
    Quaternion root;
    Quaternion expected;
  };
  const Quaternion pitch = Quaternion::Euler(20, 0, 0);
  const Quaternion halfTurnX(1, 0, 0, 0);  // y = w = 0: no heading to remove
  // A heading of 70 degrees is removed completely, and when a 20 degree pitch is combined with it
  // only the pitch remains. The half turn about x has no heading part to normalise, so it has to
  // come through unchanged.
  for (const Case c : {Case{Quaternion::Euler(0, 70, 0), Quaternion::identity},
                       Case{Quaternion::Euler(0, 70, 0) * pitch, pitch}, Case{halfTurnX, halfTurnX}}) {
    // ApplyPose overwrites the root entries with the locked result, so each case sets them again.
    // Height 1.2 survives while x = 3 and z = -4 become 0.
    positions_[0] = {3.0f, 1.2f, -4.0f};
    rotations_[0] = c.root;
    pose_->ApplyPose(positions_, rotations_);
    EXPECT_TRUE(Near(positions_[0], {0.0f, 1.2f, 0.0f}));
    EXPECT_TRUE(SameRotation(rotations_[0], c.expected));
    EXPECT_TRUE(Near(fixture_.armature->localPosition(), {0.0f, 1.2f, 0.0f}));
    EXPECT_TRUE(SameRotation(fixture_.armature->localRotation(), c.expected));
  }
}

TEST_F(PoseApplicationTest, WritePoseMovesOnlyTheRootAndHips) {
  std::vector<Vector3> wild(S::Count, Vector3(9.0f, 9.0f, 9.0f));
  rotations_[S::LeftForeArm] = Quaternion::Euler(0, 30, 0);
  pose_->WritePose(wild, rotations_);
  const auto rest = test_support::TPoseLocalPositions();
  EXPECT_TRUE(Near(fixture_.armature->localPosition(), wild[0]));
  EXPECT_TRUE(Near(fixture_.Bone(S::Hips)->localPosition(), wild[1]));
  // From bone 2 on, the incoming 9s are ignored and the rest offsets stay, so a pose cannot
  // stretch the limbs; rotations are still written, as the forearm shows.
  for (int32_t bone = 2; bone < S::Count; ++bone) {
    EXPECT_TRUE(Near(fixture_.Bone(bone)->localPosition(), rest[static_cast<size_t>(bone)])) << bone;
  }
  EXPECT_TRUE(SameRotation(fixture_.Bone(S::LeftForeArm)->localRotation(), Quaternion::Euler(0, 30, 0)));
}

TEST_F(PoseApplicationTest, FingerRestStepComposesCorrectionWithTheRestRotation) {
  // Rest hands turned, so each finger's rest world rotation differs from identity.
  fixture_.Bone(S::LeftHand)->SetLocalRotation(Quaternion::Euler(0, 0, 20));
  fixture_.Bone(S::RightHand)->SetLocalRotation(Quaternion::Euler(10, 0, 0));
  // Has to follow the two hand turns: the snapshot would otherwise hold the old rest rotations and
  // the expected values below would not match.
  pose_->CaptureRest();
  const auto& restWorld = pose_->RestSnapshot()->WorldMatrices();
  pose_->ApplyPose(positions_, rotations_);
  // Every G starts at identity, so finger j ends with world rotation C_j * R_j and its local
  // rotation relative to its already corrected parent.
  for (size_t j = 0; j < S::Fingers.size(); ++j) {
    const int32_t bone = S::Fingers[j];
    const Quaternion expected =
        S::FingerRestCorrections[j] * restWorld[static_cast<size_t>(bone)].rotation();
    EXPECT_TRUE(SameRotation(fixture_.Bone(bone)->rotation(), expected, 1e-4f)) << bone;
    const int32_t parent = S::StandardParents[static_cast<size_t>(bone)];
    // The array is checked as well as the scene because the corrected local rotations are handed
    // back to the caller.
    EXPECT_TRUE(SameRotation(rotations_[static_cast<size_t>(bone)],
                             Quaternion::Inverse(fixture_.Bone(parent)->rotation()) * expected, 1e-4f))
        << bone;
  }
}

TEST_F(PoseApplicationTest, FingerPresetsReplaceTheInputFingers) {
  rotations_[S::LeftHandIndex2] = Quaternion::Euler(0, 0, 45);
  // These three options all give identity fingers, replacing the 45 degree bend set above. Option
  // 2 further down takes its rotations from a table in the order of S::Fingers.
  for (int option : {0, 3, -1}) {
    pose_->ApplyPoseWithOption(positions_, rotations_, option);
    for (int32_t bone : S::Fingers) {
      EXPECT_TRUE(SameRotation(fixture_.Bone(bone)->localRotation(), Quaternion::identity)) << option;
    }
  }
  pose_->ApplyPoseWithOption(positions_, rotations_, 2);
  for (size_t j = 0; j < S::Fingers.size(); ++j) {
    EXPECT_TRUE(SameRotation(fixture_.Bone(S::Fingers[j])->localRotation(), S::FingerPresetTwo[j]));
  }
}

TEST_F(PoseApplicationTest, HandReferenceSetsWristsAndFingersInWorldSpace) {
  rotations_[S::Hips] = Quaternion::Euler(0, 90, 0);  // the reference must not depend on the body
  // One world rotation for each entry of S::HandsWithFingers, in that order; entry 31, for
  // example, is Euler(31, 15, 0). Matching them in world space means the local rotations must
  // cancel the 90 degree turn of the hips.
  std::vector<Quaternion> hands(32);
  for (size_t i = 0; i < hands.size(); ++i) hands[i] = Quaternion::Euler(static_cast<float>(i), 15, 0);
  pose_->ApplyPoseWithReference(positions_, rotations_, hands);
  for (size_t i = 0; i < hands.size(); ++i) {
    EXPECT_TRUE(SameRotation(fixture_.Bone(S::HandsWithFingers[i])->rotation(), hands[i], 1e-4f)) << i;
  }
}

TEST_F(PoseApplicationTest, MirroredRaisedRightArmShowsTheLeftArmRaised) {
  core_->settings.mirrorPose = true;
  positions_[0] = {2.0f, 0.0f, 1.0f};
  rotations_[S::RightArm] = Quaternion::Euler(0, 0, 80);  // +x turned up towards +y
  pose_->ApplyPose(positions_, rotations_);
  // The left hand rises above 1.65 although only the right arm was turned. The right hand takes
  // over the level left arm and stays at height 1.45.
  EXPECT_GT(WorldOf(S::LeftHand).y, 1.65f);
  EXPECT_LT(WorldOf(S::LeftHand).x, 0.0f);
  EXPECT_NEAR(WorldOf(S::RightHand).y, 1.45f, 1e-4f);
  EXPECT_TRUE(Near(fixture_.armature->localPosition(), {-2.0f, 0.0f, 1.0f}));
}

TEST_F(PoseApplicationTest, MirroredHipsOffTheCentreTakeTheReflectedLocalPosition) {
  constexpr float kMirrorTolerance = 1e-5f;  // metres; 1 - |dot| for rotations
  core_->settings.mirrorPose = true;
  positions_[0] = {2.0f, 0.0f, 1.0f};
  positions_[S::Hips] = {0.3f, 1.0f, 0.2f};
  rotations_[S::Hips] = Quaternion::Euler(0, 30, 0);
  pose_->ApplyPose(positions_, rotations_);
  // World hips: (2, 0, 1) + (0.3, 1, 0.2) = (2.3, 1, 1.2), reflected to (-2.3, 1, 1.2); relative
  // to the reflected root (-2, 0, 1) that is the local position (-0.3, 1, 0.2). A turn about y
  // comes back reversed.
  EXPECT_TRUE(Near(fixture_.armature->localPosition(), {-2.0f, 0.0f, 1.0f}, kMirrorTolerance));
  EXPECT_TRUE(Near(fixture_.Bone(S::Hips)->localPosition(), {-0.3f, 1.0f, 0.2f}, kMirrorTolerance));
  EXPECT_TRUE(Near(WorldOf(S::Hips), {-2.3f, 1.0f, 1.2f}, kMirrorTolerance));
  EXPECT_TRUE(SameRotation(fixture_.Bone(S::Hips)->localRotation(), Quaternion::Euler(0, -30, 0), kMirrorTolerance));
}

TEST_F(PoseApplicationTest, IkPassSeesThePoseAndItsResultIsWritten) {
  auto ik = std::make_shared<test_support::FakeIkRig>();
  // The hook edits the spans during the solve. Seeing its 30 degree turn on the bone proves that
  // the transforms are written after IK, not before.
  ik->hook = [](std::span<Vector3>, std::span<Quaternion> rotations) {
    rotations[S::LeftLeg] = Quaternion::Euler(30, 0, 0);
  };
  pose_->SetIkRig(ik);
  pose_->ApplyPose(positions_, rotations_);
  EXPECT_EQ(ik->solveBodyCalls, 1);
  EXPECT_EQ(ik->lastBoneCount, 55u);
  EXPECT_TRUE(SameRotation(fixture_.Bone(S::LeftLeg)->localRotation(), Quaternion::Euler(30, 0, 0)));
}

TEST_F(PoseApplicationTest, EmptyPoseLogsAnErrorAndLeavesTheRig) {
  // Root lock edits entry 0, so with it enabled the check for empty input has to come before that
  // step.
  core_->settings.lockRootInPlace = true;
  auto ik = std::make_shared<test_support::FakeIkRig>();
  pose_->SetIkRig(ik);
  engine::LogCapture log;
  std::vector<Vector3> none;
  pose_->ApplyPose(none, rotations_);
  pose_->ApplyPoseWithOption(positions_, {}, 1);
  // One error for each call: the first has no positions, the second no rotations. Neither may
  // reach the IK rig or move a bone.
  EXPECT_EQ(log.Count(engine::LogType::Error), 2u);
  EXPECT_EQ(ik->solveBodyCalls, 0);
  EXPECT_TRUE(Near(fixture_.Bone(S::Hips)->position(), {0.0f, 1.0f, 0.0f}));
}

}  // namespace
}  // namespace appweave
