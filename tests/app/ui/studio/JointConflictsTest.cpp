// The conflict lines of a proposed assignment: a finger on a body joint's bone, a finger not
// below its hand (also on the hand's own bone), and a hand that is not assigned.
#include "app/ui/studio/JointConflicts.h"

#include <gtest/gtest.h>

#include <vector>

namespace appweave {
namespace {

// 0 root; 1 left hand below it with 2 a finger below that; 3 right hand below the root, 4 below 3.
const std::vector<std::int32_t> kParents{-1, 0, 1, 0, 3};
const std::vector<std::string> kNames{"root", "hand_l", "thumb_l", "hand_r", "thumb_r"};

std::optional<std::string> Describe(const std::map<std::int32_t, std::int32_t>& body,
                                    const std::map<std::int32_t, std::int32_t>& fingers) {
  return JointConflicts::DescribeConflicts(body, fingers, kNames, kParents);
}

TEST(JointConflictsTest, FingersBelowTheirAssignedHandsGiveNoLines) {
  EXPECT_EQ(Describe({{5, 1}, {6, 3}}, {{25, 2}, {40, 4}}), std::nullopt);
  EXPECT_EQ(Describe({{5, 1}}, {}), std::nullopt);
}

TEST(JointConflictsTest, EachConflictGivesItsLine) {
  // The left thumb under the right hand: not below the left hand.
  EXPECT_EQ(Describe({{5, 1}}, {{25, 4}}), "The left thumb (thumb_r) is not below the left hand (hand_l).");
  // On the hand's own bone: used twice, and not below itself.
  EXPECT_EQ(Describe({{5, 1}}, {{25, 1}}),
            "The left thumb uses the same bone as the left hand: hand_l.\n"
            "The left thumb (hand_l) is not below the left hand (hand_l).");
  // A second-side finger looks at keypoint 6, which is not assigned.
  EXPECT_EQ(Describe({{5, 1}}, {{40, 4}}), "The right thumb needs the right hand to be assigned first.");
}

TEST(JointConflictsTest, AncestorTestEndsOnACycle) {
  const std::vector<std::int32_t> cycle{-1, 2, 1};
  EXPECT_FALSE(JointConflicts::IsAncestorBone(1, 0, cycle));
  EXPECT_TRUE(JointConflicts::IsAncestorBone(2, 0, kParents));
}

}  // namespace
}  // namespace appweave
