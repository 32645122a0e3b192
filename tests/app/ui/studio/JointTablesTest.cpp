// The joint tables: side naming and mirror partners, readable labels, row ancestry across both
// lists, and the bone-hierarchy test, which must end on a cyclic hierarchy.
#include "app/ui/studio/JointTables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/foundation/Errors.h"

namespace appweave {
namespace {

using JointTables::Ancestors;
using JointTables::IsBelow;

TEST(JointTablesTest, RowNamesAreDistinctAndMirroredRowsShareTitleAndPairedKeypoints) {
  std::set<std::string> names;
  for (bool fingers : {false, true}) {
    for (const std::string& n : JointTables::GetRowNames(fingers)) names.insert(n);
  }
  EXPECT_EQ(names.size(), 24u);
  // First-side row -> partner row, and the keypoint pairs the partner must carry.
  const std::vector<std::pair<int, int>> bodyPairs{{2, 8}, {3, 9}, {4, 10}, {5, 11}, {6, 12}, {7, 13}};
  const std::vector<std::pair<int, int>> keypoints{{22, 23}, {1, 2}, {5, 6}, {7, 8}, {11, 12}, {20, 21}};
  const auto& body = JointTables::BodyJoints();
  for (std::size_t i = 0; i < bodyPairs.size(); ++i) {
    const auto [first, second] = bodyPairs[i];
    EXPECT_EQ(JointTables::MirrorPartnerRow(body, first), second) << body[static_cast<std::size_t>(first)].name;
    EXPECT_EQ(body[static_cast<std::size_t>(first)].title, body[static_cast<std::size_t>(second)].title);
    EXPECT_EQ(body[static_cast<std::size_t>(first)].keypoint, keypoints[i].first);
    EXPECT_EQ(body[static_cast<std::size_t>(second)].keypoint, keypoints[i].second);
  }
  const auto& fingers = JointTables::FingerJoints();
  for (int f = 0; f < 5; ++f) {
    EXPECT_EQ(JointTables::MirrorPartnerRow(fingers, f), f + 5);
    EXPECT_EQ(fingers[static_cast<std::size_t>(f + 5)].keypoint - fingers[static_cast<std::size_t>(f)].keypoint, 15);
  }
  // Centre rows and second-side rows have no partner of their own.
  EXPECT_EQ(JointTables::MirrorPartnerRow(body, 0), -1);
  EXPECT_EQ(JointTables::MirrorPartnerRow(body, 1), -1);
  EXPECT_EQ(JointTables::MirrorPartnerRow(body, 8), -1);
  EXPECT_TRUE(JointTables::IsRootName(body[0].name));
  EXPECT_FALSE(JointTables::IsRootName(body[1].name));
}

TEST(JointTablesTest, LabelsCarryTheSideTagAndTheLowerCaseTitle) {
  EXPECT_EQ(JointTables::GetJointLabel(1), "left upper arm");
  EXPECT_EQ(JointTables::GetJointLabel(2), "right upper arm");
  EXPECT_EQ(JointTables::GetJointLabel(24), "hips");
  EXPECT_EQ(JointTables::GetJointLabel(52), "right little finger");
  EXPECT_THROW(JointTables::GetJointLabel(3), IndexError);  // an elbow: no row carries it
}

TEST(JointTablesTest, AncestorsWalkUpAcrossBothTables) {
  const auto& body = JointTables::BodyJoints();
  const auto& fingers = JointTables::FingerJoints();
  EXPECT_TRUE(Ancestors(body[0].name).empty());
  const std::vector<std::string_view> expected{body[4].name, body[3].name, body[2].name, body[0].name};
  EXPECT_EQ(Ancestors(fingers[0].name), expected);
  EXPECT_EQ(Ancestors(fingers[9].name).front(), body[10].name);
  EXPECT_TRUE(Ancestors("no-such-row").empty());
}

TEST(JointTablesTest, IsBelowMeansAProperAncestorAndEndsOnACycle) {
  //      0
  //    1   4
  //    2
  //    3
  const std::vector<std::int32_t> forest{-1, 0, 1, 2, 0};
  EXPECT_TRUE(IsBelow(3, 0, forest));
  EXPECT_TRUE(IsBelow(3, 2, forest));
  EXPECT_FALSE(IsBelow(3, 3, forest));  // not its own ancestor
  EXPECT_FALSE(IsBelow(0, 3, forest));
  EXPECT_FALSE(IsBelow(4, 1, forest));
  EXPECT_FALSE(IsBelow(9, 0, forest));  // outside the hierarchy
  // 1 -> 2 -> 3 -> 1: a walk from 1 never meets 0 and must stop.
  const std::vector<std::int32_t> cycle{-1, 3, 1, 2};
  EXPECT_FALSE(IsBelow(1, 0, cycle));
  EXPECT_TRUE(IsBelow(1, 2, cycle));
  // A parent index past the end ends the walk.
  const std::vector<std::int32_t> broken{-1, 7};
  EXPECT_FALSE(IsBelow(1, 0, broken));
}

}  // namespace
}  // namespace appweave
