/*
 * Checks the joint map validation of RigProfileBaseB over a definition built from the humanoid
 * test rig. A test fills slots through Set, runs the validation through Messages and compares the
 * number or wording of what comes back. Tests about other slots fill the trunk as well, since an
 * empty trunk is an error of its own. The rig and the definition live in the fixture, so slots
 * stay filled between the steps of one test until they are reassigned or SetUp builds a new pair.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/foundation/Errors.h"
#include "app/solver_gen2/RigProfileBaseB.h"
#include "tests/app/solver_gen2/Gen2TestSupport.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using S = SkeletonDefinition;

class ValidateJointMapTest : public test_support::SceneTest {
 protected:
  void SetUp() override {
    r_ = test_support::BuildGen2Rig();
    def_ = std::make_shared<SkeletonDefinitionB>(*r_.rig);
  }

  // Slot type holds the skeleton bones with the given kinds (0 where none given).
  void Set(JointType type, std::vector<int32_t> bones, std::vector<int32_t> kinds = {}) {
    std::vector<JointMapEntry> entries;
    for (size_t i = 0; i < bones.size(); ++i) entries.push_back({r_.Id(bones[i]), 0, 0.0f, i < kinds.size() ? kinds[i] : 0});
    def_->GetJointSlot(type)->AssignEntries(std::move(entries));
  }
  void SetTrunk() { Set(JointType::Trunk, {S::Hips, S::Spine, S::Spine1, S::Spine2, S::Spine3}, {1}); }

  std::vector<std::string> Messages(bool expected) {
    // The list starts with a stale entry, so the exact counts and the empty() checks in the tests
    // also prove that the validation clears the list it is given.
    std::vector<std::string> messages{"left over"};
    EXPECT_EQ(RigProfileBaseB::ValidateJointMap(*def_, *r_.rig, &messages), expected);
    EXPECT_EQ(RigProfileBaseB::ValidateJointMap(*def_, *r_.rig, nullptr), expected);  // no list, same answer
    return messages;
  }

  test_support::Gen2Rig r_;
  std::shared_ptr<SkeletonDefinitionB> def_;
};

TEST_F(ValidateJointMapTest, AnAllEmptyDefinitionFailsOnlyOnTheTrunk) {
  const auto messages = Messages(false);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "The trunk slot has no entries.");
}

TEST_F(ValidateJointMapTest, LimbKindsMustComeInOrder) {
  struct Case {
    const char* name;
    JointType type;
    std::vector<int32_t> bones;
    std::vector<int32_t> kinds;
    size_t messages;
  };
  const std::vector<int32_t> leg{S::LeftUpLeg, S::LeftLeg, S::LeftFoot, S::LeftToeBase};
  const std::vector<int32_t> arm{S::RightShoulder, S::RightArm, S::RightForeArm, S::RightHand};
  // The order is not numeric: an arm passes with 5 ahead of 2. Entries of kind 0 are passed over,
  // so {2, 0, 3, 4} is in order, while {2, 0, 4, 3} has the toe ahead of the limb end and gives
  // one message.
  const Case cases[] = {
      {"leg 2, 3, 4", JointType::LegA, leg, {2, 0, 3, 4}, 0},
      {"leg 2, 4, 3", JointType::LegA, leg, {2, 0, 4, 3}, 1},
      {"leg 2, 2", JointType::LegA, leg, {2, 2}, 2},
      {"arm 5, 2, 3", JointType::ArmB, arm, {5, 2, 0, 3}, 0},
      {"arm 2, 3 without a clavicle kind", JointType::ArmB, arm, {0, 2, 0, 3}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new rig and definition for this case; otherwise the leg entries of an earlier case would
    // still be validated along with the arm's.
    SetUp();
    SetTrunk();
    Set(c.type, c.bones, c.kinds);
    const auto messages = Messages(c.messages == 0);
    EXPECT_EQ(messages.size(), c.messages);
  }
  SetUp();
  SetTrunk();
  Set(JointType::LegA, leg, {2, 0, 4, 3});
  EXPECT_EQ(Messages(false), std::vector<std::string>{
                                 "Slot leg A has its entry kinds out of order; expected limb root, limb end, toe, "
                                 "in that order."});
}

TEST_F(ValidateJointMapTest, FingersNeedTheirHandAboveThem) {
  SetTrunk();
  // Arm A empty: the finger chain of hand A has no hand.
  Set(JointType::FingerA2, {S::LeftHandIndex1, S::LeftHandIndex2, S::LeftHandIndex3});
  auto messages = Messages(false);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Finger index finger A has no hand: the arm A slot is empty.");

  // With the arm, a finger of the other hand lies below the pelvis but not below this hand.
  Set(JointType::ArmA, {S::LeftShoulder, S::LeftArm, S::LeftForeArm, S::LeftHand}, {5, 2, 0, 3});
  Set(JointType::FingerA2, {S::RightHandIndex1, S::RightHandIndex2, S::RightHandIndex3});
  messages = Messages(false);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Hand A bone LeftHand does not lie above index finger A.");

  Set(JointType::FingerA2, {S::LeftHandIndex1, S::LeftHandIndex2, S::LeftHandIndex3});
  EXPECT_TRUE(Messages(true).empty());
}

TEST_F(ValidateJointMapTest, ABrokenTrunkLeavesTheChestUnsetAndChainsBelowItUntested) {
  // The second trunk bone is not below the first: one message; the head and arm chains, which
  // would hang from the chest, skip their hierarchy check.
  Set(JointType::Trunk, {S::Spine1, S::Hips, S::Spine2}, {1});
  // Both chains are broken on purpose: LeftHand is not above Neck, nor Head above RightArm. The
  // single message below shows that neither was tested.
  Set(JointType::Head, {S::LeftHand, S::Neck});
  Set(JointType::ArmB, {S::Head, S::RightArm});
  const auto messages = Messages(false);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Chain trunk: Spine1 does not lie above Hips.");
}

TEST_F(ValidateJointMapTest, ChainsFollowTheDefinitionsHierarchyNotTheRigs) {
  SetTrunk();
  Set(JointType::Head, {S::Neck, S::Neck1, S::Head});
  EXPECT_TRUE(Messages(true).empty());
  // In the definition the head hangs from the spine: the chain Neck1 -> Head breaks there.
  def_->ParentPositions()[static_cast<size_t>(r_.Id(S::Head))] = r_.Id(S::Spine);
  // The rig's own hierarchy is unchanged, so the new failure can only come from the definition's
  // parent list.
  const auto messages = Messages(false);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Chain head: Neck1 does not lie above Head.");
}

TEST_F(ValidateJointMapTest, AnEntryOutsideTheRigIsAnError) {
  SetTrunk();
  // BoneCount() is one past the last valid bone index. Such an entry throws instead of adding a
  // message, even when no list is passed.
  def_->GetJointSlot(JointType::LegA)->AssignEntries({{r_.rig->BoneCount(), 0, 0.0f, 0}});
  EXPECT_THROW(RigProfileBaseB::ValidateJointMap(*def_, *r_.rig, nullptr), IndexError);
}

}  // namespace
}  // namespace appweave
