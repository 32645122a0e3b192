/*
 * Tests the component that records a transform hierarchy as an indexed list of bones with a rest
 * pose. Setup or Init records the bones first; the offset, pose and copy operations then work on
 * that list, and the rest snapshot supplies the values that a reset goes back to. Bones are
 * addressed by SkeletonDefinition index, which holds only while the full skeleton was recorded in
 * pre-order. Most tests build a fresh humanoid and compare the component's handles with the
 * fixture's own transforms.
 */
#include "app/avatar/SkeletonPose.h"

#include <gtest/gtest.h>

#include "app/avatar/SkeletonDefinition.h"
#include "platform/engine/base/LogCapture.h"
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
using test_support::BuildHumanoid;
using test_support::Near;
using test_support::SameRotation;

// Tests that need the standard recording call SetUpPose; those that need another selection of
// bones add the component themselves and call Init.
class SkeletonPoseTest : public test_support::SceneTest {
 protected:
  // The component on the hips' parent, set up with the hips: bone 0 is the armature.
  Ref<SkeletonPose> SetUpPose(const test_support::HumanoidFixture& f) {
    Ref<SkeletonPose> pose = f.armature->gameObject()->AddComponent<SkeletonPose>();
    pose->Setup(f.Bone(S::Hips));
    return pose;
  }
};

TEST_F(SkeletonPoseTest, SetupOnTheHipsRecordsTheSkeletonInIndexOrder) {
  const auto f = BuildHumanoid();
  const auto pose = SetUpPose(f);
  ASSERT_EQ(pose->BoneCount(), S::Count);
  // The recorded order has to match the definition index for index, because later code uses the
  // definition's constants directly as subscripts.
  for (int32_t bone = 0; bone < S::Count; ++bone) {
    const BoneHandle& handle = pose->Bones()[static_cast<size_t>(bone)];
    EXPECT_EQ(handle.Transform(), f.Bone(bone));
    EXPECT_EQ(handle.ParentIndex(), S::StandardParents[static_cast<size_t>(bone)]) << bone;
    EXPECT_EQ(handle.Owner(), pose.get());
  }
  EXPECT_EQ(pose->Root(), f.Bone(S::Hips));
  ASSERT_TRUE(pose->RestSnapshot());
  // Setup already stores a snapshot, yet this stays false until a rest pose is captured
  // explicitly, so the two queries are not interchangeable.
  EXPECT_FALSE(pose->HasRestSnapshot());
  const BoneHandle& hand = pose->Bones()[S::LeftHand];
  EXPECT_EQ(hand.ChildCount(), 5);
  EXPECT_EQ(hand.GetChild(4)->Index(), S::LeftHandPinky1);
  // Asking for a child past the last one gives null and does not throw.
  EXPECT_EQ(hand.GetChild(5), nullptr);
  EXPECT_EQ(hand.Parent()->Index(), S::LeftForeArm);
  EXPECT_NEAR(hand.LengthToParent(), 0.26f, 1e-5f);
  EXPECT_EQ(pose->Bones()[0].Parent(), nullptr);
  // The first bone has no parent to measure to, so its length is defined as 0.
  EXPECT_EQ(pose->Bones()[0].LengthToParent(), 0.0f);
}

TEST_F(SkeletonPoseTest, CopiesOfTheRigOwnTheirHandlesAndTransforms) {
  const auto f = BuildHumanoid();
  const auto pose = SetUpPose(f);
  const Ref<GameObject> copy = engine::Object::Instantiate(f.avatar);
  const auto copied = copy->GetComponentInChildren<SkeletonPose>();
  ASSERT_TRUE(copied);
  ASSERT_EQ(copied->BoneCount(), S::Count);
  // Handles in the copy must point at the copy's own component and transforms. If they still
  // pointed at the original, posing the copy would move the original avatar.
  EXPECT_EQ(copied->Bones()[0].Owner(), copied.get());
  EXPECT_EQ(copied->Bones()[0].Transform(), copied->transform());
  EXPECT_EQ(copied->Bones()[S::Head].Parent()->Transform(), copied->Bones()[S::Neck1].Transform());
  EXPECT_NE(copied->Bones()[S::Head].Transform(), f.Bone(S::Head));
  EXPECT_EQ(copied->Root(), copied->Bones()[S::Hips].Transform());
  EXPECT_EQ(pose->Bones()[S::Head].Transform(), f.Bone(S::Head));
}

TEST_F(SkeletonPoseTest, FilterLeavingOutAMiddleTransformReparentsItsChildren) {
  const auto f = BuildHumanoid();
  auto pose = f.armature->gameObject()->AddComponent<SkeletonPose>();
  // Dropping one of the 55 transforms gives every later bone an index one lower, so the
  // definition's constants above Spine2 no longer fit this pose.
  std::vector<Ref<Transform>> filter(f.preorder.begin(), f.preorder.end());
  std::erase(filter, f.Bone(S::Spine2));
  pose->Init(std::span<const Ref<Transform>>(filter));
  ASSERT_EQ(pose->BoneCount(), 54);
  // Spine3 moved up to index 4 and hangs from Spine1, the nearest recorded ancestor.
  const BoneHandle& spine3 = pose->Bones()[4];
  EXPECT_EQ(spine3.Transform(), f.Bone(S::Spine3));
  EXPECT_EQ(spine3.ParentIndex(), S::Spine1);
  EXPECT_EQ(pose->RestOffsets().size(), 54u);
}

TEST_F(SkeletonPoseTest, FindTransformByNamePrefersTheLaterBranchAndTheOuterMatch) {
  const auto f = BuildHumanoid();
  auto pose = SetUpPose(f);
  // Three objects share one name: one under the right hand, one under the left, and one nested
  // inside the second. The set-up tells apart the preference between branches from the preference
  // between ancestor and descendant.
  const Ref<Transform> early = GameObject::Create("Twin")->transform();
  early->SetParent(f.Bone(S::RightHand), false);
  const Ref<Transform> nested = GameObject::Create("Twin")->transform();
  nested->SetParent(f.Bone(S::LeftHand), false);
  const Ref<Transform> inner = GameObject::Create("Twin")->transform();
  inner->SetParent(nested, false);
  EXPECT_EQ(pose->FindTransformByName("Twin"), nested);  // later in pre-order, and not the inner one

  engine::LogCapture log;
  EXPECT_FALSE(pose->FindTransformByName("NoSuchBone"));
  EXPECT_TRUE(log.Contains(engine::LogType::Log, "NoSuchBone"));
  // The result keeps one entry per requested name, with an empty reference for a miss, so callers
  // can pair it with their input by position.
  const auto found = pose->FindTransformsByNames(std::vector<std::string>{"Head", "NoSuchBone"});
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], f.Bone(S::Head));
  EXPECT_FALSE(found[1]);
}

TEST_F(SkeletonPoseTest, InitFromOtherGivesTheSameBonesByName) {
  const auto f = BuildHumanoid();
  auto source = SetUpPose(f);
  // The copy has transforms of its own, standing at the same world positions as the source bones.
  const auto copy = source->CreateCopy();
  ASSERT_TRUE(copy);
  ASSERT_EQ(copy->BoneCount(), S::Count);
  for (int32_t bone = 0; bone < S::Count; ++bone) {
    const BoneHandle& b = copy->Bones()[static_cast<size_t>(bone)];
    EXPECT_EQ(b.Name(), source->Bones()[static_cast<size_t>(bone)].Name());
    EXPECT_TRUE(Near(b.GetWorldPosition(), f.Bone(bone)->position())) << bone;
    EXPECT_NE(b.Transform(), f.Bone(bone));
  }
  // Bones are matched by name, so a component in the copied hierarchy can be set up from one that
  // sits in another.
  auto other = copy->gameObject()->AddComponent<SkeletonPose>();
  other->InitFromOther(*source);
  EXPECT_EQ(other->BoneCount(), S::Count);
  EXPECT_EQ(other->GetBoneNames(), source->GetBoneNames());
}

TEST_F(SkeletonPoseTest, OffsetsMoveEveryBoneButTheFingers) {
  const auto f = BuildHumanoid();
  auto pose = SetUpPose(f);
  const std::vector<Vector3> rest = pose->RestOffsets();
  // Every bone gets the same offset, fingers included, so a finger that wrongly took it would
  // stand out against its rest position.
  std::vector<Vector3> offsets(S::Count, Vector3(0.0f, 0.25f, 0.0f));
  pose->SetBoneOffsetsAndCaptureRest(offsets);
  EXPECT_TRUE(pose->HasRestSnapshot());
  for (int32_t bone = 0; bone < S::Count; ++bone) {
    const bool finger = std::find(S::Fingers.begin(), S::Fingers.end(), bone) != S::Fingers.end();
    const Vector3 expected = finger ? rest[static_cast<size_t>(bone)] : offsets[static_cast<size_t>(bone)];
    EXPECT_TRUE(Near(pose->Bones()[static_cast<size_t>(bone)].GetLocalPosition(), expected)) << bone;
  }
  // The new rest snapshot holds the offset pose.
  EXPECT_TRUE(Near(pose->RestSnapshot()->LocalMatrices()[S::Head], pose->Bones()[S::Head].GetLocalMatrix(), 1e-6f));
}

TEST_F(SkeletonPoseTest, ArmsDownPalmsTouchesOnlyArmsAndHands) {
  const auto f = BuildHumanoid();
  auto pose = SetUpPose(f);
  pose->Bones()[S::Head].SetLocalRotation(Quaternion::Euler(0, 40, 0));  // undone by the reset
  pose->ApplyArmsDownPalmsPose();
  const auto& rest = pose->RestSnapshot()->LocalMatrices();
  // Arms turn by opposite angles about z, 60 and -60, while both hands take the same -90 about x.
  // Every other bone must be back at its rest rotation.
  for (int32_t bone = 0; bone < S::Count; ++bone) {
    const Quaternion q = pose->Bones()[static_cast<size_t>(bone)].GetLocalRotation();
    if (bone == S::LeftArm) {
      EXPECT_TRUE(SameRotation(q, Quaternion::Euler(0, 0, 60)));
    } else if (bone == S::RightArm) {
      EXPECT_TRUE(SameRotation(q, Quaternion::Euler(0, 0, -60)));
    } else if (bone == S::LeftHand || bone == S::RightHand) {
      EXPECT_TRUE(SameRotation(q, Quaternion::Euler(-90, 0, 0)));
    } else {
      EXPECT_TRUE(SameRotation(q, rest[static_cast<size_t>(bone)].rotation())) << bone;
    }
  }
  // The left hand hangs down on the avatar's left.
  EXPECT_LT(pose->Bones()[S::LeftHand].GetWorldPosition().y, 1.2f);
  EXPECT_LT(pose->Bones()[S::LeftHand].GetWorldPosition().x, 0.0f);
}

TEST_F(SkeletonPoseTest, ApplyWorldMatricesOfAnotherLengthDoesNothing) {
  const auto f = BuildHumanoid();
  auto pose = SetUpPose(f);
  // One matrix too few makes the length wrong, and the changed hips matrix would show up at (5, 5,
  // 5) if the call applied even part of the list.
  auto worlds = pose->GetWorldMatrices();
  worlds.pop_back();
  worlds[S::Hips] = engine::Matrix4x4::TRS({5, 5, 5}, Quaternion::identity, Vector3::one);
  pose->ApplyWorldMatrices(worlds);
  EXPECT_TRUE(Near(f.Bone(S::Hips)->position(), {0.0f, 1.0f, 0.0f}));
}

TEST(RestPoseSnapshotTest, ScaledDoublesTranslationsAndKeepsRotations) {
  const auto f = BuildHumanoid();
  auto pose = f.armature->gameObject()->AddComponent<SkeletonPose>();
  pose->Setup(f.Bone(S::Hips));
  // Gives the matrices a real rotation, so that scaling the upper 3x3 part by mistake would be
  // noticed.
  pose->Bones()[S::LeftArm].SetLocalRotation(Quaternion::Euler(10, 20, 30));
  pose->CaptureRest();
  const RestPoseSnapshot& rest = *pose->RestSnapshot();
  const RestPoseSnapshot scaled = rest.Scaled(2.0f);
  for (size_t i = 0; i < rest.WorldMatrices().size(); ++i) {
    const auto& a = rest.WorldMatrices()[i];
    const auto& b = scaled.WorldMatrices()[i];
    for (int r = 0; r < 3; ++r) {
      // Only the translation column doubles. The corner element stays 1, since scaling it as well
      // would cancel the effect in homogeneous coordinates.
      EXPECT_FLOAT_EQ(b(r, 3), 2.0f * a(r, 3));
      for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(b(r, c), a(r, c));
    }
    EXPECT_FLOAT_EQ(b(3, 3), 1.0f);
  }
  // Local matrices are carried over unscaled, so the world matrices of a scaled snapshot are not
  // the products of its local ones.
  EXPECT_EQ(scaled.LocalMatrices(), rest.LocalMatrices());
  // This test does not use the scene fixture, so it has to remove its own objects.
  engine::Scene::Clear();
}

}  // namespace
}  // namespace appweave
