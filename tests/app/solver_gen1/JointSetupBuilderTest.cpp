/*
 * Checks how joint slots are filled from a list of keypoint and node pairs plus the parent indices
 * of a rig. The fixture pairs each layout keypoint with its humanoid bone, and the tests then
 * remove a pair, add a bone or pass a table of picks before building. A build returns messages,
 * missing types and open branches, and it also writes the slots of the shared definition, so slot
 * checks must follow the build they belong to. The last test needs no rig and runs the tree and
 * name helpers on a small parent array.
 */
#include "app/pose/JointSetupBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/avatar/RigChainLayout.h"
#include "app/avatar/SkeletonDefinition.h"
#include "app/pose/KeypointId.h"
#include "tests/app/solver_gen1/Gen1TestRig.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using S = SkeletonDefinition;

class JointSetupBuilderTest : public test_support::SceneTest {
 protected:
  void SetUp() override {
    // The factories are installed before the avatar and the alias table are made, as in the other
    // fixtures that use this rig.
    test_support::InstallGen1Seams();
    avatar_ = test_support::MakeRiggedAvatar();
    definition_ = SkeletonDefinitionA::FromBinding(*avatar_.rig);
    const BoneNameAliasTable aliases(*avatar_.rig);
    // Every keypoint at the humanoid bone the layout puts it on.
    for (const ChainLayout& layout : kChainLayouts) {
      const auto chain = aliases.Chain(ChainPosition(layout.type));
      // The loop runs to the layout's length and indexes the chain without a bounds check, so the
      // humanoid must supply at least that many bones for each chain.
      for (int32_t i = 0; i < layout.length; ++i) {
        pairs_.emplace_back(layout.points[static_cast<size_t>(i)].keypoint,
                            avatar_.rig->IndexOfTransform(chain[static_cast<size_t>(i)]));
      }
    }
  }
  // Fills the slots of definition_ as a side effect, so a second call in the same test replaces
  // what the first one left there. Null choices means that no branch has been picked.
  JointSetupResult Build(const JointChoiceTable* choices = nullptr) {
    return JointSetupBuilder::Build(*definition_, avatar_.rig->ParentIndices(), pairs_, choices);
  }
  int32_t Node(int32_t skeletonBone) const { return avatar_.rig->IndexOfTransform(avatar_.humanoid.Bone(skeletonBone)); }

  test_support::RiggedAvatar avatar_;
  std::shared_ptr<SkeletonDefinitionA> definition_;
  std::vector<std::pair<int32_t, int32_t>> pairs_;
};

TEST_F(JointSetupBuilderTest, FillsAllSixteenSlotsOfTheHumanoidSilently) {
  const JointSetupResult result = Build();
  EXPECT_EQ(result.messages.Count(), 0);
  EXPECT_TRUE(result.missingTypes.empty());
  EXPECT_EQ(result.trunkEnd, Node(S::Spine3));
  for (int32_t type = 1; type <= 16; ++type) EXPECT_FALSE(definition_->GetJointSlot(type)->Entries().empty()) << type;
  const auto trunk = definition_->GetJointSlot(3)->Entries();
  EXPECT_EQ(trunk.front().nodeIndex, Node(S::Hips));
  EXPECT_EQ(trunk.front().kind, JointEntryKind::TrunkRoot);
  const auto leg = definition_->GetJointSlot(1)->Entries();
  ASSERT_EQ(leg.size(), 4u);
  EXPECT_EQ(leg[0].kind, JointEntryKind::ChainStart);
  EXPECT_EQ(leg[2].kind, JointEntryKind::ChainEnd);
  EXPECT_EQ(leg[3].kind, JointEntryKind::EndPoint);
  EXPECT_EQ(leg[3].nodeIndex, Node(S::LeftToeBase));
  const auto arm = definition_->GetJointSlot(4)->Entries();
  ASSERT_EQ(arm.size(), 4u);
  // An arm has a point above its chain start, the clavicle, while a leg begins at the chain start
  // and has its extra point, the toe, after the chain end. Both therefore have four entries, but
  // in a different kind order.
  EXPECT_EQ(arm[0].kind, JointEntryKind::ParentPoint);
  EXPECT_EQ(arm[0].nodeIndex, Node(S::LeftShoulder));
  EXPECT_EQ(arm.back().nodeIndex, Node(S::LeftHand));
  const auto index = definition_->GetJointSlot(8)->Entries();
  ASSERT_EQ(index.size(), 3u);
  EXPECT_EQ(index[0].nodeIndex, Node(S::LeftHandIndex1));
  EXPECT_EQ(index[2].nodeIndex, Node(S::LeftHandIndex3));
  // The set-up's slots bind a profile: the chains run down the tree in anatomical kind order.
  std::vector<std::string> report;
  // The streamed report is evaluated only when the expectation fails, so calling front() does not
  // touch an empty report on success.
  EXPECT_TRUE(RigProfileBase::ValidateJointSlots(*definition_, *avatar_.rig, &report)) << report.front();
}

TEST_F(JointSetupBuilderTest, WithoutAPelvisOneErrorAndTheTrunkHeadAndFingersAreMissing) {
  std::erase_if(pairs_, [](const auto& p) { return p.first == ToInt(KeypointId::Pelvis); });
  const JointSetupResult result = Build();
  int errors = 0;
  // Twelve types go missing below, yet a single message counts as an error; the others must carry
  // a lower severity.
  for (const auto& item : result.messages.Items()) errors += item.isError ? 1 : 0;
  EXPECT_EQ(errors, 1);
  std::vector<int32_t> expected{3, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  EXPECT_EQ(result.missingTypes, expected);
  // The limbs are still built.
  for (const int32_t type : {1, 2, 4, 5}) EXPECT_TRUE(result.chains.contains(type)) << type;
  // Finger messages carry code 1.
  EXPECT_EQ(result.messages.Find(1).size(), 10u);
}

TEST_F(JointSetupBuilderTest, AFingerBranchWaitsForAPickAmongItsCandidates) {
  // A second child under the index finger's first joint makes its growth ambiguous.
  const auto extra = engine::GameObject::Create("extra")->transform();
  extra->SetParent(avatar_.humanoid.Bone(S::LeftHandIndex1), false);
  // The rest pose is captured again so that the extra bone is part of the rig before the
  // definition is rebuilt from it.
  avatar_.rig->ComputeRestPose();
  definition_ = SkeletonDefinitionA::FromBinding(*avatar_.rig);
  const int32_t knuckle = Node(S::LeftHandIndex1);
  const JointSetupResult open = Build();
  ASSERT_EQ(open.branchChoices.at(8).size(), 1u);
  EXPECT_EQ(open.branchChoices.at(8)[0].node, knuckle);
  // While the branch is open, chosen is -1 and the slot holds just the knuckle, because growth
  // stops at the first joint with more than one way on.
  EXPECT_EQ(open.branchChoices.at(8)[0].chosen, -1);
  EXPECT_EQ(definition_->GetJointSlot(8)->Entries().size(), 1u);

  JointChoiceTable choices;
  choices.Set(knuckle, Node(S::LeftHandIndex2));
  const JointSetupResult picked = Build(&choices);
  EXPECT_EQ(picked.branchChoices.at(8)[0].chosen, Node(S::LeftHandIndex2));
  EXPECT_EQ(definition_->GetJointSlot(8)->Entries().size(), 3u);
  // A pick that is no candidate counts as none.
  choices.Set(knuckle, Node(S::Hips));
  // The hips are not a child of the knuckle, so the pick is ignored and the branch reads as open
  // again.
  EXPECT_EQ(Build(&choices).branchChoices.at(8)[0].chosen, -1);
}

TEST(JointSetupBuilderTreeTest, TreeOperationsAndNameJoining) {
  // Node 0 is the root, 1 is its child, 2 and 3 are children of 1, and 4 is a child of 3.
  const std::vector<int32_t> parents{-1, 0, 1, 1, 3};
  EXPECT_TRUE(JointSetupBuilder::IsAncestor(parents, 0, 4));
  // A node is not its own ancestor here, whereas CommonAncestor below does let a node stand for
  // itself: 3 and 4 give 3.
  EXPECT_FALSE(JointSetupBuilder::IsAncestor(parents, 4, 4));
  EXPECT_FALSE(JointSetupBuilder::IsAncestor(parents, 2, 4));
  EXPECT_EQ(*JointSetupBuilder::PathBetween(parents, 1, 4, true), (std::vector<int32_t>{1, 3, 4}));
  EXPECT_EQ(*JointSetupBuilder::PathBetween(parents, 1, 4, false), (std::vector<int32_t>{3, 4}));
  // Node 2 is not above node 4, so there is no downward path, and the result is empty rather than
  // a detour through node 1.
  EXPECT_FALSE(JointSetupBuilder::PathBetween(parents, 2, 4, true).has_value());
  EXPECT_EQ(JointSetupBuilder::CommonAncestor(parents, 2, 4), 1);
  EXPECT_EQ(JointSetupBuilder::CommonAncestor(parents, 3, 4), 3);
  EXPECT_EQ(JointSetupBuilder::CommonAncestor(parents, -1, 4), -1);
  EXPECT_EQ(JointSetupBuilder::JoinNames({"a"}), "a");
  EXPECT_EQ(JointSetupBuilder::JoinNames({"a", "b", "c"}), "a, b and c");
}

}  // namespace
}  // namespace appweave
