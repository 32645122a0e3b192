/*
 * Checks the test humanoid that other avatar tests build on. The standard body must agree with
 * SkeletonDefinition in order, names and T-pose positions; the styles may change only how bones
 * are named, and the variants change which bones exist or where they hang. A failure here can also
 * surface in tests that look bones up through the fixture.
 */
#include "tests/fixtures/HumanoidFixture.h"

#include <gtest/gtest.h>

#include <set>

#include "app/avatar/SkeletonDefinition.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave::test_support {
namespace {

using S = SkeletonDefinition;

class HumanoidFixtureTest : public SceneTest {};

TEST_F(HumanoidFixtureTest, StandardBodyIsTheSkeletonInIndexOrder) {
  const HumanoidFixture f = BuildHumanoid();
  ASSERT_EQ(f.preorder.size(), 55u);
  for (int32_t bone = 0; bone < S::Count; ++bone) {
    EXPECT_EQ(f.preorder[static_cast<size_t>(bone)], f.Bone(bone)) << bone;
    // The root's name is not compared with the reference name, though its order and position are.
    if (bone > 0) {
      EXPECT_EQ(f.Bone(bone)->name(), S::BoneNames[static_cast<size_t>(bone)]);
    }
    EXPECT_TRUE(Near(f.Bone(bone)->position(), TPosePosition(bone))) << bone;
  }
  // The left arm rests along -x and the toes point forward.
  EXPECT_LT(f.Bone(S::LeftHand)->position().x, f.Bone(S::LeftArm)->position().x);
  EXPECT_GT(f.Bone(S::RightToeBase)->position().z, f.Bone(S::RightFoot)->position().z);
  EXPECT_EQ(f.avatar->transform()->GetChild(1), f.armature);
}

TEST_F(HumanoidFixtureTest, EveryStyleNamesEveryBoneUniquely) {
  for (BoneNameStyle style : kAllBoneNameStyles) {
    const HumanoidFixture f = BuildHumanoid({.style = style});
    std::set<std::string> names;
    // Starts after the root, which leaves 55 - 1 = 54 names; a smaller set means two bones share
    // one.
    for (size_t i = 1; i < f.preorder.size(); ++i) names.insert(f.preorder[i]->name());
    EXPECT_EQ(names.size(), 54u) << StyleName(style);
    // Empties the scene so that each style starts without the previous humanoid.
    engine::Scene::Clear();
  }
  // The last argument shows up only in the numbered style: 8 gives "8_Head", while 16 leaves no
  // trace in the snake-case name.
  EXPECT_EQ(StyledBoneName(S::RightHandIndex1, BoneNameStyle::SnakePrefixed, 16), "jnt_right_hand_index_1");
  EXPECT_EQ(StyledBoneName(S::RightForeArm, BoneNameStyle::SideSuffix, 11), "ForeArm.R");
  // A bone without a side gets no suffix.
  EXPECT_EQ(StyledBoneName(S::Spine1, BoneNameStyle::SideSuffix, 3), "Spine1");
  EXPECT_EQ(StyledBoneName(S::LeftUpLeg, BoneNameStyle::UpperSpaced, 51), "LEFT UP LEG");
  EXPECT_EQ(StyledBoneName(S::Head, BoneNameStyle::Numbered, 8), "8_Head");
  EXPECT_EQ(StyledBoneName(S::Neck1, BoneNameStyle::Namespaced, 7), "figure:Neck1");
}

TEST_F(HumanoidFixtureTest, VariantsChangeTheBoneSet) {
  const HumanoidFixture extended = BuildHumanoid({.variant = HumanoidVariant::Extended70});
  EXPECT_EQ(extended.preorder.size(), 70u);
  // The 15 additional bones must not displace the reference bones, which are still found by
  // skeleton index.
  for (int32_t bone = 0; bone < S::Count; ++bone) EXPECT_TRUE(extended.Bone(bone)) << bone;

  const HumanoidFixture legless = BuildHumanoid({.variant = HumanoidVariant::MissingLeftLeg});
  // Four bones go with the left leg: 55 - 4 = 51.
  EXPECT_EQ(legless.preorder.size(), 51u);
  EXPECT_FALSE(legless.Bone(S::LeftUpLeg));

  const HumanoidFixture hung = BuildHumanoid({.variant = HumanoidVariant::ArmsFromHips});
  EXPECT_EQ(hung.Bone(S::LeftShoulder)->parent(), hung.Bone(S::Hips));
  // Only the parent differs; the hand must still rest at its T-pose position in world space.
  EXPECT_TRUE(Near(hung.Bone(S::LeftHand)->position(), TPosePosition(S::LeftHand)));
}

}  // namespace
}  // namespace appweave::test_support
