/*
 * Checks the ranked list of rig nodes offered for a keypoint, which is worked out from parent
 * indices, world positions and the nodes already assigned. The tests compare the head of the list
 * with the expected humanoid bone, then check that assignments and the avatar's placement affect
 * it as intended.
 */
#include "app/pose/KeypointChainQuery.h"

#include <gtest/gtest.h>

#include "app/avatar/SkeletonDefinition.h"
#include "app/pose/KeypointId.h"
#include "tests/app/solver_gen1/Gen1TestRig.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::Vector3;
using S = SkeletonDefinition;

class KeypointChainQueryTest : public test_support::SceneTest {
 protected:
  void SetUp() override { test_support::InstallGen1Seams(); }
  std::vector<int32_t> Candidates(const test_support::RiggedAvatar& a, KeypointId k,
                                  const std::map<int32_t, int32_t>& assigned = {}) {
    // Positions are gathered in the rig's bone order, so they line up with ParentIndices and the
    // returned values are node indices.
    std::vector<Vector3> positions;
    for (const auto& m : a.rig->WorldMatrices()) positions.push_back(m.GetPosition());
    return KeypointChainQuery::Build(ToInt(k), a.rig->ParentIndices(), positions, assigned);
  }
  static int32_t Node(const test_support::RiggedAvatar& a, int32_t bone) {
    return a.rig->IndexOfTransform(a.humanoid.Bone(bone));
  }
};

TEST_F(KeypointChainQueryTest, BestCandidatesOfTheHumanoidComeFirst) {
  const auto a = test_support::MakeRiggedAvatar();
  const std::pair<KeypointId, int32_t> cases[] = {
      {KeypointId::ShoulderA, S::LeftArm},  {KeypointId::WristB, S::RightHand},  {KeypointId::AnkleA, S::LeftFoot},
      {KeypointId::ToeB, S::RightToeBase},  {KeypointId::Pelvis, S::Hips},
  };
  for (const auto& [keypoint, bone] : cases) {
    const auto list = Candidates(a, keypoint);
    ASSERT_FALSE(list.empty()) << ToInt(keypoint);
    EXPECT_EQ(list.front(), Node(a, bone)) << ToInt(keypoint);
  }
  // For these two keypoints the query offers nothing, even on a complete humanoid.
  EXPECT_TRUE(Candidates(a, KeypointId::ElbowA).empty());
  EXPECT_TRUE(Candidates(a, KeypointId::Spine1).empty());
}

TEST_F(KeypointChainQueryTest, AssignedNodesAreLeftOutAndFacingDoesNotMatter) {
  const auto a = test_support::MakeRiggedAvatar();
  const auto open = Candidates(a, KeypointId::ShoulderA);
  ASSERT_GE(open.size(), 2u);
  // The best shoulder node is assigned to the elbow, a different keypoint, and still drops out;
  // the rest keep their order.
  const auto without = Candidates(a, KeypointId::ShoulderA, {{ToInt(KeypointId::ElbowA), open.front()}});
  EXPECT_EQ(without, std::vector<int32_t>(open.begin() + 1, open.end()));

  auto turned = test_support::MakeRiggedAvatar({.origin = {5.0f, 0.0f, 0.0f}});
  turned.humanoid.avatar->transform()->SetRotation(engine::Quaternion::Euler(0.0f, 180.0f, 0.0f));
  turned.rig->ComputeRestPose();
  for (const KeypointId k : {KeypointId::ShoulderA, KeypointId::AnkleB, KeypointId::HipA}) {
    // Both avatars have the same bone structure, so their node indices can be compared directly.
    EXPECT_EQ(Candidates(turned, k), Candidates(a, k)) << ToInt(k);
  }
}

}  // namespace
}  // namespace appweave
