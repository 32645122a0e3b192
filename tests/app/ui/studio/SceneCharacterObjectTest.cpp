// Scene character objects on the test humanoid: built hidden on the view's layer at its stage
// position in their captured rest pose; poses copied from a character with fewer bones copy what
// both have and keep the rest; the bone box.
#include "app/ui/studio/SceneCharacterObject.h"

#include <gtest/gtest.h>

#include "app/avatar/SkeletonPose.h"
#include "app/core/TakeDetails.h"
#include "app/ui/studio/seams/FakeViewportCamera.h"
#include "platform/engine/core/Transform.h"
#include "tests/app/ik/IkTestSupport.h"

namespace appweave {
namespace {

using engine::Quaternion;
using engine::Vector3;
constexpr float kTolM = 1e-4f;
// Applies to the quaternions' dot product, the cosine of half the angle between them, so 1e-5 lets
// through a difference of about half a degree.
constexpr float kTolQ = 1e-5f;

void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, kTolM);
  EXPECT_NEAR(a.y, b.y, kTolM);
  EXPECT_NEAR(a.z, b.z, kTolM);
}

void ExpectSameRotation(Quaternion a, Quaternion b) {
  // A quaternion and its negative are the same rotation, with a dot product of -1 against each
  // other, hence the absolute value.
  EXPECT_NEAR(std::abs(Quaternion::Dot(a, b)), 1.0f, kTolQ);
}

class SceneCharacterObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture = test_support::BuildIkRigFixture(1.0f);
    // The layer and the stage are both non-zero, so a character that ignored the view and stayed
    // at layer 0 or the origin would fail.
    view.layer = 7;
    view.stage = Vector3(3.0f, 0.0f, 1.0f);
    details.Name = "Reference";
  }
  // The avatar is destroyed here, after the test body has already destroyed the character built
  // from it.
  void TearDown() override { engine::Object::DestroyImmediate(fixture.humanoid.avatar); }

  test_support::IkRigFixture fixture;
  FakeViewportCamera view;
  TakeDetails details;
};

TEST_F(SceneCharacterObjectTest, BuiltHiddenOnTheViewsLayerAtItsStageAndAtRest) {
  SceneCharacterObject character(fixture.humanoid.avatar, details, view);
  const CharacterParts& parts = character.Character();
  EXPECT_FALSE(parts.Object->activeSelf());
  EXPECT_EQ(parts.Object->name(), SceneCharacterObject::kObjectName);
  EXPECT_EQ(parts.Object->layer(), 7);
  const auto bones = character.BoneTransforms();
  ASSERT_EQ(bones.size(), parts.Pose->Bones().size());
  // A bone well down the list is checked because the layer must be set on the bones' own objects
  // too, not just on the top one.
  EXPECT_EQ(bones[20]->gameObject()->layer(), 7);
  ExpectNear(parts.Object->transform()->position(), view.stage);
  EXPECT_FALSE(parts.Pose->Switches().ikEnabled);
  EXPECT_TRUE(character.RootParent() == bones[0]->parent());

  // A turned elbow comes back with the rest pose.
  const Quaternion rest = bones[11]->localRotation();
  // Far outside the tolerance: were the turn to remain, the dot product would be cos 35°, about
  // 0.82 instead of 1.
  bones[11]->SetLocalRotation(Quaternion::Euler(0, 0, 70));
  character.ApplyRestPose();
  ExpectSameRotation(bones[11]->localRotation(), rest);
  character.Destroy();
}

TEST_F(SceneCharacterObjectTest, CopyingFromAShorterCharacterCopiesTheBonesBothHave) {
  SceneCharacterObject character(fixture.humanoid.avatar, details, view);
  const auto bones = character.BoneTransforms();
  // Index 5 lies past the short character's three bones, so the copy must leave this rotation as
  // it is.
  const Quaternion ownBone5 = bones[5]->localRotation();

  // Another character of three bones, each turned.
  const auto other = engine::GameObject::Create("Short");
  const auto child = engine::GameObject::Create("Child");
  const auto grandchild = engine::GameObject::Create("Grandchild");
  child->transform()->SetParent(other->transform(), false);
  grandchild->transform()->SetParent(child->transform(), false);
  CharacterParts shortParts;
  shortParts.Object = other;
  shortParts.Pose = other->AddComponent<SkeletonPose>();
  shortParts.Pose->InitAll();
  // The copy checks below rely on exactly three bones, so the test stops here if the pose gathered
  // another number.
  ASSERT_EQ(shortParts.Pose->Bones().size(), 3u);
  // Each bone turns about a different axis, so a copy that mixed up the bones could not pass.
  other->transform()->SetLocalRotation(Quaternion::Euler(0, 30, 0));
  child->transform()->SetLocalRotation(Quaternion::Euler(10, 0, 0));
  grandchild->transform()->SetLocalRotation(Quaternion::Euler(0, 0, 45));

  // Bones are paired by their place in the list: 0, 1 and 2 take the other character's local
  // rotations, although the two skeletons' bones have different names.
  character.CopyPoseFrom(shortParts);
  ExpectSameRotation(bones[0]->localRotation(), Quaternion::Euler(0, 30, 0));
  ExpectSameRotation(bones[1]->localRotation(), Quaternion::Euler(10, 0, 0));
  ExpectSameRotation(bones[2]->localRotation(), Quaternion::Euler(0, 0, 45));
  ExpectSameRotation(bones[5]->localRotation(), ownBone5);
  engine::Object::DestroyImmediate(other);
  character.Destroy();
}

TEST_F(SceneCharacterObjectTest, TheBoneBoxHoldsEveryBone) {
  SceneCharacterObject character(fixture.humanoid.avatar, details, view);
  const engine::Bounds box = character.BoneBounds();
  for (const auto& bone : character.BoneTransforms()) {
    // World positions, which already include the stage offset, so the box has to be in world space
    // as well.
    const Vector3 p = bone->position();
    // The outermost bones may lie right on the box's faces, so the tolerance keeps rounding from
    // failing them.
    EXPECT_GE(p.x, box.min().x - kTolM);
    EXPECT_LE(p.x, box.max().x + kTolM);
    EXPECT_GE(p.y, box.min().y - kTolM);
    EXPECT_LE(p.y, box.max().y + kTolM);
  }
  // The head lies above the hips: the box is not flat.
  EXPECT_GT(box.size().y, 1.0f);
  character.Destroy();
}

}  // namespace
}  // namespace appweave
