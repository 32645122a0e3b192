/*
 * Checks that HumanoidBoneMap stays one-to-one between bones and transforms, with the earlier
 * registration kept on either side, and that cloning an avatar redirects its map to the cloned
 * bones.
 */
#include "app/avatar/HumanoidBoneMap.h"

#include <gtest/gtest.h>

#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::GameObject;
using engine::HumanBodyBones;
using engine::Ref;
using engine::Transform;

class HumanoidBoneMapTest : public test_support::SceneTest {};

TEST_F(HumanoidBoneMapTest, FirstRegistrationWinsOnBothSides) {
  const Ref<GameObject> avatar = GameObject::Create("Avatar");
  auto map = avatar->AddComponent<HumanoidBoneMap>();
  const Ref<Transform> hips = GameObject::Create("Hips")->transform();
  const Ref<Transform> pelvis = GameObject::Create("Pelvis")->transform();

  map->Register(HumanBodyBones::Hips, hips);
  map->Register(HumanBodyBones::Hips, pelvis);   // the bone keeps its first transform
  map->Register(HumanBodyBones::Spine, hips);    // the transform stays with its first bone
  map->Register(HumanBodyBones::Chest, Ref<Transform>());  // ignored
  EXPECT_EQ(map->Count(), 1);

  Ref<Transform> found;
  ASSERT_TRUE(map->TryGetBone(HumanBodyBones::Hips, found));
  EXPECT_EQ(found, hips);
  // Preloads the output with another transform, so a failed lookup that cleared or overwrote it
  // would show.
  found = pelvis;
  EXPECT_FALSE(map->TryGetBone(HumanBodyBones::Spine, found));
  EXPECT_EQ(found, pelvis);  // untouched

  // Succeeds because the rejected calls left no trace: pelvis was never tied to Hips, nor Spine to
  // hips.
  map->Register(HumanBodyBones::Spine, pelvis);
  EXPECT_EQ(map->Count(), 2);
}

TEST_F(HumanoidBoneMapTest, CopiesPointAtTheCopiedBones) {
  const Ref<GameObject> avatar = GameObject::Create("Avatar");
  const Ref<Transform> hips = GameObject::Create("Hips")->transform();
  // Hips must be below the avatar before the copy is made, so that the clone has its own hips as
  // child 0.
  hips->SetParent(avatar->transform(), false);
  avatar->AddComponent<HumanoidBoneMap>()->Register(HumanBodyBones::Hips, hips);
  const Ref<GameObject> copy = engine::Object::Instantiate(avatar);
  Ref<Transform> found;
  ASSERT_TRUE(copy->GetComponent<HumanoidBoneMap>()->TryGetBone(HumanBodyBones::Hips, found));
  EXPECT_EQ(found, copy->transform()->GetChild(0));
}

}  // namespace
}  // namespace appweave
