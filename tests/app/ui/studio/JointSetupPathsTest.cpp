// The joint set-up's node walks: the climbs from the fingers to the hands, bones by joint type,
// node flags, the descendant test, and the broken hierarchies that stop a walk.
#include "app/ui/studio/JointSetupPaths.h"

#include <gtest/gtest.h>

namespace appweave {
namespace {

JointMapEntry Bone(std::int32_t node) { return JointMapEntry{node, 0, 0.0f, 0}; }

TEST(JointSetupPathsTest, FingersClimbToTheHandsAndBrokenClimbsStop) {
  // 0 root; 1 <- 2 (arm 4 ends at 2); 3 <- 4 (arm 5 ends at 4); finger 7 starts at 6 below 5 below 2;
  // finger 12 starts at 7 below 4.
  const std::vector<std::int32_t> parents{-1, 0, 1, 0, 3, 2, 5, 4};
  DiagramChains chains{{4, {Bone(1), Bone(2)}}, {5, {Bone(3), Bone(4)}}, {7, {Bone(6)}}, {12, {Bone(7)}}};
  std::vector<std::int32_t> out;
  ASSERT_TRUE(JointSetupPaths::PathsToLimbEnds(chains, parents, out));
  EXPECT_EQ(out, (std::vector<std::int32_t>{5, 2, 4}));

  // Without the arm chains the climb reaches the root: invalid, not endless.
  out.clear();
  DiagramChains noArms{{7, {Bone(6)}}};
  EXPECT_FALSE(JointSetupPaths::PathsToLimbEnds(noArms, parents, out));
  // A loop above the finger.
  const std::vector<std::int32_t> looped{-1, 0, 1, 0, 3, 6, 5, 4};
  out.clear();
  EXPECT_FALSE(JointSetupPaths::PathsToLimbEnds(chains, looped, out));

  EXPECT_EQ(JointSetupPaths::BonesOfJointTypes(chains, std::vector<std::int32_t>{5, 9, 4}),
            (std::vector<std::int32_t>{3, 4, 1, 2}));
  EXPECT_EQ(JointSetupPaths::NodeFlagsFromIds(5, std::vector<std::int32_t>{4, 1, 9, -1}),
            (std::vector<bool>{false, true, false, false, true}));
}

TEST(JointSetupPathsTest, DescendantTestClimbsAndStopsOnLoops) {
  const std::vector<std::int32_t> parents{-1, 0, 1, 2};
  EXPECT_TRUE(JointSetupPaths::IsDescendant(parents, 3, 1));
  EXPECT_TRUE(JointSetupPaths::IsDescendant(parents, 3, 0));
  EXPECT_FALSE(JointSetupPaths::IsDescendant(parents, 1, 3));
  EXPECT_FALSE(JointSetupPaths::IsDescendant(parents, 2, 2));
  const std::vector<std::int32_t> looped{2, 0, 1};
  EXPECT_FALSE(JointSetupPaths::IsDescendant(looped, 0, 7));
}

}  // namespace
}  // namespace appweave
