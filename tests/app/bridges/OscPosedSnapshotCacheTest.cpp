// The posed character's snapshots are reused only once nobody holds them, rebuilt from the
// character as it is now, per character.
#include "app/bridges/OscPosedSnapshotCache.h"

#include <gtest/gtest.h>

#include "app/avatar/SkeletonDefinition.h"
#include "app/avatar/SkeletonPose.h"
#include "app/foundation/Errors.h"
#include "tests/fixtures/AvatarTestSupport.h"
#include "tests/fixtures/HumanoidFixture.h"

namespace appweave {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;
using S = SkeletonDefinition;

class OscPosedSnapshotCacheTest : public test_support::SceneTest {
 protected:
  // A humanoid whose skeleton pose sits on its armature, below the character object.
  test_support::HumanoidFixture PosedHumanoid() {
    test_support::HumanoidFixture f = test_support::BuildHumanoid();
    f.armature->gameObject()->AddComponent<SkeletonPose>()->Setup(f.Bone(S::Hips));
    return f;
  }
  static Vector3 Spine(const std::shared_ptr<OscFrameScratch>& snapshot) {
    return (*snapshot->LocalPositions)[static_cast<std::size_t>(S::Spine)];
  }

  OscPosedSnapshotCache cache;
};

TEST_F(OscPosedSnapshotCacheTest, ReusesASnapshotOnlyOnceNobodyElseHoldsItAndRebuildsItFromNow) {
  const auto f = PosedHumanoid();
  std::shared_ptr<OscFrameScratch> first = cache.Take(f.avatar);
  const std::shared_ptr<OscFrameScratch> second = cache.Take(f.avatar);
  EXPECT_NE(first, second);  // the first is still held

  OscFrameScratch* const reused = first.get();
  first->ReturnArrays();
  first.reset();
  f.Bone(S::Spine)->SetLocalPosition({0.0f, 0.25f, 0.125f});
  const std::shared_ptr<OscFrameScratch> third = cache.Take(f.avatar);
  EXPECT_EQ(third.get(), reused);
  ASSERT_TRUE(third->HasArrays());
  EXPECT_TRUE(test_support::Near(Spine(third), {0.0f, 0.25f, 0.125f}));
  EXPECT_FALSE(test_support::Near(Spine(second), {0.0f, 0.25f, 0.125f}));  // the held one is untouched
  const auto& names = f.armature->gameObject()->GetComponent<SkeletonPose>()->GetBoneNames();
  EXPECT_EQ(third->BoneNames, names);
  EXPECT_EQ(third->ExportBoneNames, names);
  EXPECT_EQ(cache.OwnedCount(), 2u);
  second->ReturnArrays();
  third->ReturnArrays();
}

TEST_F(OscPosedSnapshotCacheTest, KeepsEachCharacterApartAndRefusesOneWithoutAPose) {
  const auto a = PosedHumanoid();
  const auto b = PosedHumanoid();
  b.Bone(S::Spine)->SetLocalPosition({0.5f, 0.5f, 0.5f});
  for (int frame = 0; frame < 3; ++frame) {
    const auto fromA = cache.Take(a.avatar);
    const auto fromB = cache.Take(b.avatar);
    EXPECT_TRUE(test_support::Near(Spine(fromA), a.Bone(S::Spine)->localPosition())) << frame;
    EXPECT_TRUE(test_support::Near(Spine(fromB), {0.5f, 0.5f, 0.5f})) << frame;
    fromA->ReturnArrays();
    fromB->ReturnArrays();
  }
  EXPECT_EQ(cache.OwnedCount(), 2u);

  EXPECT_THROW(cache.Take(Ref<GameObject>()), ArgumentMissingError);
  EXPECT_THROW(cache.Take(GameObject::Create("no pose")), ArgumentMissingError);
  // A character whose pose went away is looked up again, and refused.
  engine::Object::DestroyImmediate(a.armature->gameObject()->GetComponent<SkeletonPose>());
  EXPECT_THROW(cache.Take(a.avatar), ArgumentMissingError);
  EXPECT_NO_THROW(cache.Take(b.avatar)->ReturnArrays());
}

}  // namespace
}  // namespace appweave
