/*
 * Builds small transform trees in a test scene and checks what the rest-pose component records
 * from them and writes back. ComputeRestPose() picks a root and fills the bone lists, the lookups
 * and the mirror that later calls read. Without a name it finds the root through the bones that
 * skinned meshes use; with a path it takes that transform, optionally filtered by a name prefix.
 * ApplyPose() and ApplyRestPose() then move the recorded transforms.
 */
#include "app/avatar/RestPoseSolver.h"

#include <gtest/gtest.h>

#include "app/avatar/SkeletonDefinition.h"
#include "app/foundation/Errors.h"
#include "app/foundation/MatrixUtil.h"
#include "platform/engine/base/LogCapture.h"
#include "tests/fixtures/AvatarTestSupport.h"
#include "tests/fixtures/HumanoidFixture.h"

namespace appweave {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Ref;
using engine::SkinnedMeshRenderer;
using engine::Transform;
using engine::Vector3;
using S = SkeletonDefinition;
using test_support::Near;
using test_support::SameRotation;

class RestPoseSolverTest : public test_support::SceneTest {
 protected:
  static Ref<Transform> Child(const Ref<Transform>& parent, const std::string& name) {
    const Ref<Transform> t = GameObject::Create(name)->transform();
    t->SetParent(parent, false);
    return t;
  }
};

TEST_F(RestPoseSolverTest, CapturePicksTheArmatureBesideTheMeshes) {
  const auto f = test_support::BuildHumanoid();
  f.Bone(S::LeftToeBase)->SetLocalScale({1.0f, 2.0f, 1.0f});  // a leaf: no child moves
  auto rig = f.avatar->AddComponent<RestPoseSolver>();
  ASSERT_TRUE(rig->ComputeRestPose());
  ASSERT_EQ(rig->BoneCount(), S::Count);
  for (int32_t bone = 0; bone < S::Count; ++bone) {
    EXPECT_EQ(rig->Bones()[static_cast<size_t>(bone)], f.Bone(bone));
    EXPECT_EQ(rig->ParentIndices()[static_cast<size_t>(bone)], S::StandardParents[static_cast<size_t>(bone)]);
    EXPECT_EQ(rig->IndexOfTransform(f.Bone(bone)), bone);
    // World matrices are relative to the armature's parent: the T-pose positions.
    EXPECT_TRUE(Near(MatrixUtil::GetTranslation(rig->WorldMatrices()[static_cast<size_t>(bone)]), test_support::TPosePosition(bone)));
  }
  EXPECT_TRUE(Near(rig->LocalScales()[S::LeftToeBase], {1.0f, 2.0f, 1.0f}));
  // Twenty-four characters reach into the fourth name (9 + 5 + 6 + 4), enough to show the
  // separator and the order.
  EXPECT_EQ(rig->BoneNamesJoined().substr(0, 24), "Armature,Hips,Spine,Spin");
  EXPECT_TRUE(rig->Mirror());
  EXPECT_EQ(rig->IndexOfName("LeftHand"), S::LeftHand);
  EXPECT_EQ(rig->IndexOfName("lefthand"), -1);
  EXPECT_TRUE(rig->ContainsName("Head"));
  EXPECT_FALSE(rig->ContainsName("head"));
  // The mesh stands outside the armature. The Try form answers -1 for it, while the plain form
  // throws.
  EXPECT_EQ(rig->TryIndexOfTransform(f.renderers[0]->transform()), -1);
  EXPECT_THROW(rig->IndexOfTransform(f.renderers[0]->transform()), IndexError);

  // Capturing again gives the same record.
  const auto before = rig->LocalMatrices();
  // `before` is a copy, so this capture cannot change both sides of the comparison.
  ASSERT_TRUE(rig->ComputeRestPose());
  EXPECT_EQ(rig->LocalMatrices(), before);
  EXPECT_EQ(rig->BoneCount(), S::Count);
}

TEST_F(RestPoseSolverTest, CopiesOfTheAvatarIndexTheirOwnBones) {
  const auto f = test_support::BuildHumanoid();
  auto rig = f.avatar->AddComponent<RestPoseSolver>();
  ASSERT_TRUE(rig->ComputeRestPose());
  // The copy gets its record without a new ComputeRestPose(). Its bone references must lead into
  // the copied tree, or posing the copy would move the original.
  const Ref<GameObject> copy = engine::Object::Instantiate(f.avatar);
  const auto copied = copy->GetComponent<RestPoseSolver>();
  ASSERT_EQ(copied->BoneCount(), S::Count);
  const Ref<Transform> copiedHead = copy->transform()->Find("Armature/Hips/Spine/Spine1/Spine2/Spine3/Neck/Neck1/Head");
  ASSERT_TRUE(copiedHead);
  EXPECT_EQ(copied->Bones()[S::Head], copiedHead);
  EXPECT_EQ(copied->IndexOfTransform(copiedHead), S::Head);
  EXPECT_EQ(copied->TryIndexOfTransform(f.Bone(S::Head)), -1);
  EXPECT_EQ(rig->IndexOfTransform(f.Bone(S::Head)), S::Head);
  ASSERT_TRUE(copied->Mirror());
  EXPECT_EQ(copied->Mirror()->Partner(S::LeftArm), S::RightArm);
}

TEST_F(RestPoseSolverTest, UnknownRootNameFailsAndKeepsTheEarlierCapture) {
  const auto f = test_support::BuildHumanoid();
  auto rig = f.avatar->AddComponent<RestPoseSolver>();
  ASSERT_TRUE(rig->ComputeRestPose());
  EXPECT_FALSE(rig->ComputeRestPose("NoSuchRoot"));
  EXPECT_EQ(rig->BoneCount(), S::Count);
  // A named root is taken as it is, without the skeleton set.
  ASSERT_TRUE(rig->ComputeRestPose("Armature/Hips/Spine"));
  // The named transform becomes bone 0, so numbers from this capture no longer match the skeleton
  // constants.
  EXPECT_EQ(rig->Bones()[0], f.Bone(S::Spine));
}

// Size counts the transforms in a candidate's subtree, not the bones a mesh lists. Both start with
// two (First and A, Second and B), so the earlier one is kept; adding C makes it three against
// two, although the mesh does not list C.
TEST_F(RestPoseSolverTest, TheLargerArmatureWinsAndTheFirstWinsATie) {
  const Ref<Transform> avatar = GameObject::Create("Avatar")->transform();
  const Ref<Transform> mesh = Child(avatar, "Mesh");
  const Ref<Transform> first = Child(avatar, "First");
  const Ref<Transform> firstBone = Child(first, "A");
  const Ref<Transform> second = Child(avatar, "Second");
  const Ref<Transform> secondBone = Child(second, "B");
  auto renderer = mesh->gameObject()->AddComponent<SkinnedMeshRenderer>();
  renderer->SetBones({firstBone, Ref<Transform>(), secondBone});  // a missing entry is skipped
  auto rig = avatar->gameObject()->AddComponent<RestPoseSolver>();
  ASSERT_TRUE(rig->ComputeRestPose());
  EXPECT_EQ(rig->Bones()[0], first);

  Child(secondBone, "C");
  ASSERT_TRUE(rig->ComputeRestPose());
  EXPECT_EQ(rig->Bones()[0], second);
  EXPECT_EQ(rig->BoneCount(), 3);
}

// A root is looked for above a mesh's bone. LooseBone is itself the avatar's direct child, so the
// set stays empty and the unnamed capture fails.
TEST_F(RestPoseSolverTest, ABoneThatTopsItsOwnSubtreeIsNotSelected) {
  const Ref<Transform> avatar = GameObject::Create("Avatar")->transform();
  const Ref<Transform> mesh = Child(avatar, "Mesh");
  const Ref<Transform> loose = Child(avatar, "LooseBone");
  Child(loose, "Below");
  mesh->gameObject()->AddComponent<SkinnedMeshRenderer>()->SetBones({loose});
  auto rig = avatar->gameObject()->AddComponent<RestPoseSolver>();
  EXPECT_TRUE(RestPoseSolver::CollectSkeletonSet(*avatar).empty());
  EXPECT_FALSE(rig->ComputeRestPose());
}

// The filter prunes on the way down: ns:UnderOther matches, yet it is lost with its parent
// other:Arm. Two bones remain.
TEST_F(RestPoseSolverTest, PrefixLeavesOutNonMatchingBonesWithTheirSubtrees) {
  const Ref<Transform> avatar = GameObject::Create("Avatar")->transform();
  const Ref<Transform> root = Child(avatar, "ns:Root");
  const Ref<Transform> kept = Child(root, "ns:Kept");
  const Ref<Transform> other = Child(root, "other:Arm");
  Child(other, "ns:UnderOther");
  auto rig = avatar->gameObject()->AddComponent<RestPoseSolver>();
  ASSERT_TRUE(rig->ComputeRestPose("ns:Root", "ns"));
  ASSERT_EQ(rig->BoneCount(), 2);
  EXPECT_EQ(rig->Bones()[1], kept);

  ASSERT_TRUE(rig->ComputeRestPose("ns:Root", "zz"));  // the root itself does not match
  // Filtering out the root still counts as a successful capture, so check the count before reading
  // bone 0.
  EXPECT_EQ(rig->BoneCount(), 0);
  EXPECT_EQ(rig->BoneNamesJoined(), "");
  ASSERT_TRUE(rig->Mirror());
  std::vector<engine::Matrix4x4> out;
  rig->Mirror()->MirrorPose({}, out);
  EXPECT_TRUE(out.empty());
}

TEST_F(RestPoseSolverTest, ApplyRestPoseRestoresPositionAndRotationButNotScale) {
  const auto f = test_support::BuildHumanoid();
  auto rig = f.avatar->AddComponent<RestPoseSolver>();
  ASSERT_TRUE(rig->ComputeRestPose());
  std::vector<Vector3> positions(rig->LocalPositions());
  std::vector<Quaternion> rotations(S::Count, Quaternion::Euler(0, 0, 25));
  positions[S::Hips] = {0.3f, 0.8f, 0.0f};
  rig->ApplyPose(positions, rotations, false);
  f.Bone(S::Head)->SetLocalScale({2.0f, 2.0f, 2.0f});
  EXPECT_TRUE(SameRotation(f.Bone(S::LeftLeg)->localRotation(), Quaternion::Euler(0, 0, 25)));
  rig->ApplyRestPose();
  for (int32_t bone = 0; bone < S::Count; ++bone) {
    EXPECT_TRUE(Near(f.Bone(bone)->localPosition(), rig->LocalPositions()[static_cast<size_t>(bone)]));
    EXPECT_TRUE(SameRotation(f.Bone(bone)->localRotation(), Quaternion::identity));
  }
  EXPECT_TRUE(Near(f.Bone(S::Head)->localScale(), {2.0f, 2.0f, 2.0f}));
  // Fewer entries than bones is refused before any bone moves.
  positions.pop_back();
  EXPECT_THROW(rig->ApplyPose(positions, rotations, false), InvalidDataError);
  EXPECT_THROW(rig->ApplyPose(positions, rotations, true), InvalidDataError);
  // `positions` still asks for hips at (0.3, 0.8, 0). Finding them at rest shows that the length
  // check comes before the first write.
  EXPECT_TRUE(Near(f.Bone(S::Hips)->localPosition(), rig->LocalPositions()[S::Hips]));
}

TEST_F(RestPoseSolverTest, MirroredPoseRaisesTheOtherArm) {
  const auto f = test_support::BuildHumanoid();
  auto rig = f.avatar->AddComponent<RestPoseSolver>();
  ASSERT_TRUE(rig->ComputeRestPose());
  std::vector<Vector3> positions(rig->LocalPositions());
  std::vector<Quaternion> rotations(rig->LocalRotations());
  // Mirroring across x reverses a turn about z, so the left arm receives -80 and the right arm
  // takes over the left one's rest rotation.
  rotations[S::RightArm] = Quaternion::Euler(0, 0, 80);
  rig->ApplyPose(positions, rotations, true);
  // The hand is 0.54 from the shoulder joint and rises by about 0.54 * sin(80) = 0.53, from 1.45
  // to 1.98, well over this bound.
  EXPECT_GT(f.Bone(S::LeftHand)->position().y, 1.65f);
  EXPECT_NEAR(f.Bone(S::RightHand)->position().y, 1.45f, 1e-4f);
  EXPECT_TRUE(SameRotation(f.Bone(S::LeftArm)->localRotation(), Quaternion::Euler(0, 0, -80)));
}

}  // namespace
}  // namespace appweave
