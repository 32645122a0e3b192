/*
 * Tests the display rig, which receives poses from a SkeletonPose and can be fitted to other body
 * proportions. CopyPoseFrom carries local rotations and a few positions across by bone index,
 * while ApplyBoneOffsets changes bone lengths and scales the attached visuals to suit. Length
 * ratios are measured against the rest offsets recorded by Init, so Init or BindByNames must come
 * first. Both skeletons use the same bone names and order.
 */
#include "app/avatar/SkeletonRig.h"

#include <gtest/gtest.h>

#include <limits>

#include "app/avatar/SkeletonDefinition.h"
#include "tests/fixtures/AvatarTestSupport.h"
#include "tests/fixtures/HumanoidFixture.h"

namespace appweave {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Ref;
using engine::Transform;
using engine::Vector3;
using S = SkeletonDefinition;
using test_support::Near;
using test_support::SameRotation;

// A posed source skeleton and a display rig built beside it.
class SkeletonRigTest : public test_support::SceneTest {
 protected:
  void SetUp() override {
    source_ = test_support::BuildHumanoid();
    pose_ = source_.armature->gameObject()->AddComponent<SkeletonPose>();
    pose_->Setup(source_.Bone(S::Hips));
    // The display skeleton starts at another origin, so world positions of the two do not
    // coincide.
    display_ = test_support::BuildHumanoid({.origin = {3.0f, 0.0f, 0.0f}});
    rig_ = display_.armature->gameObject()->AddComponent<SkeletonRig>();
    rig_->Init(std::span<const Ref<Transform>>(display_.preorder));
  }

  test_support::HumanoidFixture source_;
  test_support::HumanoidFixture display_;
  Ref<SkeletonPose> pose_;
  Ref<SkeletonRig> rig_;
};

TEST_F(SkeletonRigTest, CopyPoseTakesRotationsAndOnlyTheRootAndHipsPositions) {
  source_.armature->SetLocalPositionAndRotation({0.5f, 0.0f, 0.2f}, Quaternion::Euler(0, 30, 0));
  source_.Bone(S::Hips)->SetLocalPosition({0.0f, 0.9f, 0.1f});
  // The source leg gets both a shorter offset and a turn, so the test can see that only the turn
  // is copied and the display rig keeps its own bone length.
  source_.Bone(S::LeftLeg)->SetLocalPosition({0.0f, -0.3f, 0.0f});
  source_.Bone(S::LeftLeg)->SetLocalRotation(Quaternion::Euler(40, 0, 0));
  const Vector3 displayLegOffset = display_.Bone(S::LeftLeg)->localPosition();

  rig_->CopyPoseFrom(pose_, false);
  EXPECT_TRUE(Near(display_.armature->localPosition(), {0.5f, 0.0f, 0.2f}));
  EXPECT_TRUE(SameRotation(display_.armature->localRotation(), Quaternion::Euler(0, 30, 0)));
  EXPECT_TRUE(Near(display_.Bone(S::Hips)->localPosition(), {0.0f, 0.9f, 0.1f}));
  EXPECT_TRUE(Near(display_.Bone(S::LeftLeg)->localPosition(), displayLegOffset));
  EXPECT_TRUE(SameRotation(display_.Bone(S::LeftLeg)->localRotation(), Quaternion::Euler(40, 0, 0)));

  // With the second argument true, the same pose also brings each bone's local position, and the
  // leg takes the source's length.
  rig_->CopyPoseFrom(pose_, true);
  EXPECT_TRUE(Near(display_.Bone(S::LeftLeg)->localPosition(), {0.0f, -0.3f, 0.0f}));
}

TEST_F(SkeletonRigTest, CopyPoseDividesPositionsByTheRootScale) {
  source_.Bone(S::Hips)->SetLocalPosition({0.0f, 1.0f, 0.0f});
  struct Case {
    float scale;
    float expectedY;
  };
  // A zero or non-finite root scale counts as 1 rather than spreading inf or NaN over the rig.
  for (const Case c : {Case{2.0f, 0.5f}, Case{0.0f, 1.0f}, Case{std::numeric_limits<float>::quiet_NaN(), 1.0f},
                       Case{std::numeric_limits<float>::infinity(), 1.0f}}) {
    // A scale of 2 turns the hips' height of 1 into 1 / 2 = 0.5, which the root's own scale
    // doubles again in world space.
    display_.armature->SetLocalScale({c.scale, c.scale, c.scale});
    rig_->CopyPoseFrom(pose_, false);
    EXPECT_TRUE(Near(display_.Bone(S::Hips)->localPosition(), {0.0f, c.expectedY, 0.0f})) << c.scale;
  }
}

TEST_F(SkeletonRigTest, MissingOrDestroyedSourceChangesNothing) {
  // A height that differs from the source's 1 reveals any copy that still takes place.
  display_.Bone(S::Hips)->SetLocalPosition({0.0f, 2.0f, 0.0f});
  rig_->CopyPoseFrom(Ref<SkeletonPose>(), false);
  // The reference outlives the component it names, so the rig has to treat a destroyed source like
  // an empty one.
  engine::Object::DestroyImmediate(pose_);
  rig_->CopyPoseFrom(pose_, true);
  EXPECT_TRUE(Near(display_.Bone(S::Hips)->localPosition(), {0.0f, 2.0f, 0.0f}));
}

TEST_F(SkeletonRigTest, OffsetsKeepFingersAndStretchVisuals) {
  // Visuals for the hips, the left upper leg (one child) and the left hand's pinky tip (none).
  auto addVisual = [&](int32_t bone) {
    const Ref<Transform> visual = GameObject::Create(display_.Bone(bone)->name() + "_Visual")->transform();
    visual->SetParent(display_.Bone(bone), false);
    return visual;
  };
  const Ref<Transform> hipsVisual = addVisual(S::Hips);
  const Ref<Transform> legVisual = addVisual(S::LeftUpLeg);
  const Ref<Transform> tipVisual = addVisual(S::LeftHandPinky3);
  const Ref<Transform> handVisual = addVisual(S::LeftHand);

  // Works on a copy, because the recorded rest offsets remain the yardstick for every ratio below.
  std::vector<Vector3> offsets(rig_->RestOffsets().begin(), rig_->RestOffsets().end());
  offsets[S::LeftLeg] *= 2.0f;                                        // the upper leg's only child
  offsets[S::Spine] *= 3.0f;
  offsets[S::LeftHandPinky3] *= 5.0f;                                 // a finger: kept at rest
  rig_->ApplyBoneOffsets(offsets);
  EXPECT_TRUE(Near(display_.Bone(S::LeftHandPinky3)->localPosition(), rig_->RestOffsets()[S::LeftHandPinky3]));
  // A bone with a single child scales its visual evenly by that child's length ratio, here 2.
  EXPECT_TRUE(Near(legVisual->localScale(), {2.0f, 2.0f, 2.0f}));
  // The hips' visual follows the spine, stretching by 3 along y only and keeping its width and
  // depth.
  EXPECT_TRUE(Near(hipsVisual->localScale(), {1.0f, 3.0f, 1.0f}));
  // A bone without children has no length of its own, so its visual stays at unit scale.
  EXPECT_TRUE(Near(tipVisual->localScale(), Vector3::one));
  EXPECT_TRUE(Near(handVisual->localScale(), Vector3::one));  // five children
  // Dividing by a rest length of 0 would give inf or NaN, so such a bone reports 1.
  EXPECT_FLOAT_EQ(rig_->BoneLengthRatio(S::Entity), 1.0f);    // rest offset 0: unit ratio
}

TEST_F(SkeletonRigTest, ChainRatioAndHeadVisualsFollowTheTrunk) {
  std::vector<Vector3> offsets(rig_->RestOffsets().begin(), rig_->RestOffsets().end());
  for (int32_t bone = S::Spine; bone <= S::Head; ++bone) offsets[static_cast<size_t>(bone)] *= 1.5f;
  rig_->ApplyBoneOffsets(offsets);
  EXPECT_NEAR(rig_->ChainLengthRatio(S::Spine, S::Head), 1.5f, 1e-5f);
  EXPECT_TRUE(Near(rig_->VisualScale(S::Head), {1.5f, 1.5f, 1.5f}));
  EXPECT_TRUE(Near(rig_->VisualScale(S::Neck1), {1.5f, 1.5f, 1.5f}));
  // A chain must lead from an ancestor down to a descendant. The arm is not above the head, so the
  // request is refused instead of returning a meaningless ratio.
  EXPECT_THROW(rig_->ChainLengthRatio(S::LeftArm, S::Head), InvalidOperationError);
}

TEST_F(SkeletonRigTest, BindByNamesGivesTheOtherRigsBonesInItsOrder) {
  // Both skeletons carry the same names, so the loop checks that binding finds the bones under
  // this rig's own armature and not those of the rig that supplied the names.
  auto other = source_.armature->gameObject()->AddComponent<SkeletonRig>();
  other->BindByNames(*rig_);
  ASSERT_EQ(other->BoneCount(), S::Count);
  for (int32_t bone = 0; bone < S::Count; ++bone) {
    EXPECT_EQ(other->Bones()[static_cast<size_t>(bone)].Transform(), source_.Bone(bone)) << bone;
  }
  const Ref<Transform> copy = rig_->CreateCopy();
  ASSERT_TRUE(copy);
  // The returned transform is a holder with the copied skeleton as its one child.
  EXPECT_EQ(copy->childCount(), 1);
  EXPECT_TRUE(Near(SkeletonRig::FindChildByName(copy, "LeftHand")->position(), display_.Bone(S::LeftHand)->position()));
}

}  // namespace
}  // namespace appweave
