/*
 * Pins the built-in alias lists and engine bone pairs of BoneAliasTable, which the bone name
 * matcher builds its variants from. The first two tests hold list sizes, sharing between lists,
 * group order and the placeholder rule; the last checks that the pair list uses the same keys.
 * Positions matter as much as contents here, so adding or moving a group shifts expected values in
 * more than one test.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/avatar/BoneAliasTable.h"
#include "app/avatar/data/BoneNameLiterals.h"
#include "app/foundation/Errors.h"

namespace appweave {
namespace {

namespace lit = BoneNameLiterals;

TEST(BoneAliasTableTest, ListsHaveTheTablesLengthsAndDistinctCounts) {
  // (stored, distinct) per group, in table order.
  const std::vector<std::pair<std::size_t, std::size_t>> expected = {
      {29, 29}, {138, 138}, {25, 25}, {19, 19}, {38, 37}, {43, 43}, {42, 42}, {27, 26}, {51, 51},
      {43, 43}, {29, 28},   {39, 38}, {36, 36}, {37, 37}, {36, 36}, {39, 38}, {40, 39}, {40, 39},
      {40, 39}, {40, 39},   {39, 38}, {40, 39}, {41, 40}, {40, 39}, {42, 41}, {43, 42}, {42, 41}};
  const BoneAliasTable::AliasMap& lists = BoneAliasTable::AliasLists();
  ASSERT_EQ(lists.size(), expected.size());
  std::set<std::string> every;
  std::map<std::string, int> listsHolding;
  std::size_t k = 0;
  for (const auto& [key, aliases] : lists) {
    const std::set<std::string> distinct(aliases.begin(), aliases.end());
    EXPECT_EQ(aliases.size(), expected[k].first) << key;
    EXPECT_EQ(distinct.size(), expected[k].second) << key;
    // Counting from the distinct set makes each count a number of lists, not of occurrences. The
    // fifth group stores 38 names but 37 distinct ones, and its repeat must not pass for sharing.
    for (const std::string& a : distinct) ++listsHolding[a];
    every.insert(distinct.begin(), distinct.end());
    ++k;
  }
  EXPECT_EQ(every.size(), 1098u);
  int shared = 0;
  for (const auto& [alias, count] : listsHolding) {
    EXPECT_LE(count, 2) << alias;
    if (count == 2) ++shared;
  }
  // Ties in with the total above: the distinct counts add up to 1102, and four names held by two
  // lists each bring that down to 1098.
  EXPECT_EQ(shared, 4);
  for (const auto& entry : lists) EXPECT_FALSE(every.contains(entry.key)) << entry.key;
}

TEST(BoneAliasTableTest, KeysAndAliasesKeepTheMatchersRules) {
  const BoneAliasTable::AliasMap& lists = BoneAliasTable::AliasLists();
  EXPECT_EQ(lists.Entries().front().key, BoneAliasTable::HipsKey());
  EXPECT_EQ(lists.Entries()[1].key, BoneAliasTable::SpineKey());
  EXPECT_EQ(lists.Entries().back().key, "bone.left.little.distal");
  for (std::size_t k = 0; k < lists.size(); ++k) {
    const auto& [key, aliases] = lists.Entries()[k];
    const bool sided = key.find(lit::kLeftMarker) != std::string::npos;
    // The first four groups have no side. From index 4 on, each key carries the left marker, since
    // right-hand groups are derived and not stored.
    EXPECT_EQ(sided, k >= 4) << key;
    for (const std::string& alias : aliases) {
      EXPECT_EQ(alias.find(lit::kSidePlaceholder) != std::string::npos, sided) << alias;
    }
  }
  EXPECT_EQ(lists.At("bone.head").size(), 19u);
  EXPECT_THROW(lists.At("bone.tail"), IndexError);
}

TEST(BoneAliasTableTest, HumanBonePairsPairEveryLeftBoneWithItsRightTwin) {
  const std::vector<BoneAliasTable::HumanBonePair>& pairs = BoneAliasTable::HumanBonePairs();
  ASSERT_EQ(pairs.size(), 49u);
  EXPECT_EQ(pairs[0].bone, engine::HumanBodyBones::Hips);
  EXPECT_EQ(pairs[1].bone, engine::HumanBodyBones::Head);
  EXPECT_EQ(pairs[2].bone, engine::HumanBodyBones::Neck);
  EXPECT_EQ(pairs[48].bone, engine::HumanBodyBones::RightShoulder);
  const BoneAliasTable::AliasMap& lists = BoneAliasTable::AliasLists();
  // Three unsided bones come first, then left and right alternate: 3 + 2 * 23 = 49. Left bones
  // therefore sit at odd indices, each followed by its twin.
  for (std::size_t i = 3; i < pairs.size(); i += 2) {
    const std::string left = pairs[i].key;
    std::string right = left;
    right.replace(right.find(lit::kLeftMarker), lit::kLeftMarker.size(), lit::kRightMarker);
    EXPECT_EQ(pairs[i + 1].key, right);
    EXPECT_TRUE(lists.Contains(left)) << left;
    const std::string_view leftName = engine::HumanBodyBonesName(pairs[i].bone);
    const std::string_view rightName = engine::HumanBodyBonesName(pairs[i + 1].bone);
    EXPECT_TRUE(leftName.starts_with("Left")) << leftName;
    // Drops "Right" (5 letters) and "Left" (4), so the rest of both names must agree.
    EXPECT_EQ(rightName.substr(5), leftName.substr(4));
  }
  for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(lists.Contains(pairs[i].key));
}

}  // namespace
}  // namespace appweave
