/*
 * Checks the fixed rows of bone names and the table that resolves them against a rig. Construction
 * looks up every name the rows require and throws if one is absent or if the rig repeats a name,
 * so a constructed table has complete chains. Tests therefore alter the humanoid first, then
 * compute its rest pose, and build the table last.
 */
#include "app/solver_gen1/BoneNameAliasTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/avatar/RestPoseSolver.h"
#include "app/avatar/SkeletonDefinition.h"
#include "app/foundation/Errors.h"
#include "tests/fixtures/AvatarTestSupport.h"
#include "tests/fixtures/HumanoidFixture.h"

namespace appweave {
namespace {

using S = SkeletonDefinition;

class BoneNameAliasTableTest : public test_support::SceneTest {
 protected:
  // Adds the rest pose component to the fixture's avatar and computes the pose, so that the rig is
  // filled before a table reads it.
  engine::Ref<RestPoseSolver> Rig(const test_support::HumanoidFixture& f) {
    auto rig = f.avatar->AddComponent<RestPoseSolver>();
    rig->ComputeRestPose();
    return rig;
  }
};

TEST(BoneNameAliasTableRowsTest, RowsAreTheSkeletonsBoneNamesByChain) {
  const auto& rows = BoneNameAliasTable::Rows();
  // The lengths add up to 5 + 3 + 4 * 4 + 10 * 3 = 54. Together with a set of 54 distinct names
  // below, this shows that no name occurs in two rows.
  const size_t lengths[16] = {5, 3, 4, 4, 4, 4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
  std::set<std::string_view> all;
  for (size_t k = 0; k < rows.size(); ++k) {
    EXPECT_EQ(rows[k].size(), lengths[k]) << k;
    all.insert(rows[k].begin(), rows[k].end());
  }
  // Bones 1-54, each once.
  EXPECT_EQ(all.size(), 54u);
  // Starts at 1, so bone 0 is left out: no row is required to name it.
  for (int32_t bone = 1; bone < S::Count; ++bone) EXPECT_TRUE(all.contains(S::BoneNames[static_cast<size_t>(bone)]));
  // Side A is the left side; chains run from the body outward.
  EXPECT_EQ(rows[0].front(), S::BoneNames[S::Hips]);
  EXPECT_EQ(rows[0].back(), S::BoneNames[S::Spine3]);
  EXPECT_EQ(rows[1].back(), S::BoneNames[S::Head]);
  EXPECT_EQ(rows[2].front(), S::BoneNames[S::LeftUpLeg]);
  EXPECT_EQ(rows[3].back(), S::BoneNames[S::RightToeBase]);
  EXPECT_EQ(rows[4].front(), S::BoneNames[S::LeftShoulder]);
  EXPECT_EQ(rows[5].back(), S::BoneNames[S::RightHand]);
  EXPECT_EQ(rows[6].front(), S::BoneNames[S::LeftHandThumb1]);
  EXPECT_EQ(rows[10].back(), S::BoneNames[S::LeftHandPinky3]);
  EXPECT_EQ(rows[11].front(), S::BoneNames[S::RightHandThumb1]);
  EXPECT_EQ(rows[15].back(), S::BoneNames[S::RightHandPinky3]);
}

TEST_F(BoneNameAliasTableTest, ARigWithEveryNameFillsAllSixteenRows) {
  const auto f = test_support::BuildHumanoid({.variant = test_support::HumanoidVariant::Extended70});
  const auto rig = Rig(f);
  const BoneNameAliasTable table(*rig);
  const auto& rows = BoneNameAliasTable::Rows();
  for (int32_t k = 0; k < kJointSlotCount; ++k) {
    const auto chain = table.Chain(k);
    ASSERT_EQ(chain.size(), rows[static_cast<size_t>(k)].size());
    for (size_t i = 0; i < chain.size(); ++i) EXPECT_EQ(chain[i]->name(), rows[static_cast<size_t>(k)][i]);
  }
  EXPECT_EQ(table.Chain(4)[3], f.Bone(S::LeftHand));
  EXPECT_EQ(table.Chain(11)[0], f.Bone(S::RightHandThumb1));
  // Every transform of the rig is known by name, the ones no row names too.
  EXPECT_EQ(table.NameCount(), static_cast<size_t>(rig->BoneCount()));
  // The armature is in no row, yet lookup by name finds it. An unknown name gives an empty
  // reference, whereas a chain index past 15 throws.
  EXPECT_EQ(table.FindByName("Armature"), f.armature);
  EXPECT_FALSE(table.FindByName("no such bone"));
  ASSERT_TRUE(table.Flags());
  EXPECT_EQ(table.BoneFlags(), table.Flags());
  EXPECT_THROW(table.Chain(16), IndexError);
}

TEST_F(BoneNameAliasTableTest, AMissingOrRepeatedNameFailsTheConstruction) {
  {
    const auto f = test_support::BuildHumanoid({.variant = test_support::HumanoidVariant::MissingLeftLeg});
    const auto rig = Rig(f);
    // Uses try and catch because the message is checked too: it must name the bone that is absent,
    // so that whoever supplies the rig can tell what to add.
    try {
      BoneNameAliasTable table(*rig);
      FAIL() << "a rig without LeftUpLeg was accepted";
    } catch (const IndexError& error) {
      EXPECT_NE(std::string(error.what()).find("LeftUpLeg"), std::string::npos) << error.what();
    }
  }
  {
    const auto f = test_support::BuildHumanoid();
    // The rename causes two faults at once: "Head" now occurs twice and RightHandIndex3 is gone.
    // Expecting InvalidDataError instead of IndexError fixes which one is reported: the repeated
    // name.
    f.Bone(S::RightHandIndex3)->gameObject()->SetName("Head");
    const auto rig = Rig(f);
    EXPECT_THROW(BoneNameAliasTable table(*rig), InvalidDataError);
  }
  {
    // Another naming style carries none of the table's names.
    const auto f = test_support::BuildHumanoid({.style = test_support::BoneNameStyle::SnakePrefixed});
    const auto rig = Rig(f);
    EXPECT_THROW(BoneNameAliasTable table(*rig), IndexError);
  }
}

}  // namespace
}  // namespace appweave
