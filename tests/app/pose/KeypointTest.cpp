/*
 * Exercises the keypoint pair and name tables, the list of joint types, and the containers that
 * hold next-node choices, coded labels and set-up results. The choice table is built through the
 * IJointDefinitionView interface, so a fake definition can feed it short hand-made node chains.
 * That second test keeps changing the same table and label list, so its expectations depend on the
 * order of the calls before them.
 */
#include "app/pose/KeypointPairTable.h"

#include <gtest/gtest.h>

#include "app/foundation/Errors.h"
#include "app/pose/JointSetupResult.h"
#include "app/pose/JointSlot.h"
#include "app/pose/JointTypeNames.h"

namespace appweave {
namespace {

TEST(KeypointPairTableTest, PairsAndNames) {
  for (int32_t none : {0, 3, 19}) EXPECT_EQ(KeypointPairTable::FindPair(none), -1) << none;
  // Either side's id leads to the same pair index, so 25 and 40 both give 6.
  EXPECT_EQ(KeypointPairTable::FindPair(25), 6);
  EXPECT_EQ(KeypointPairTable::FindPair(40), 6);
  EXPECT_EQ(KeypointPairTable::Get(true, 5), 20);
  EXPECT_EQ(KeypointPairTable::Get(false, 0), 23);
  EXPECT_THROW(KeypointPairTable::Get(true, 11), IndexError);
  // Finger pairs follow the others: finger f sits at index 6 + f, so the last valid index is 10
  // and 11 throws above.
  for (int f = 0; f < 5; ++f) {
    EXPECT_EQ(KeypointPairTable::Get(true, 6 + f), ToInt(FingerKeypoint(true, f, 0)));
    EXPECT_EQ(KeypointPairTable::Get(false, 6 + f), ToInt(FingerKeypoint(false, f, 0)));
  }
  EXPECT_EQ(KeypointNames::Get(KeypointId::ElbowA), "ElbowA");
  EXPECT_EQ(KeypointNames::Get(static_cast<KeypointId>(44)), "FingerB1_1");
  EXPECT_NE(KeypointNames::Get(KeypointId::Pelvis), "");
  EXPECT_EQ(JointTypeNames::Get(JointType::None), "None");
  // The set-up tables hold every joint type 1 to 16 once.
  std::vector<bool> seen(17, false);
  for (JointType t : JointSetupTables::AllTypes) {
    // A repeated type would find its flag already set; 17 flags let the type number serve as the
    // index.
    EXPECT_FALSE(seen[static_cast<size_t>(ToInt(t))]);
    seen[static_cast<size_t>(ToInt(t))] = true;
  }
}

class FakeDefinition : public IJointDefinitionView {
 public:
  // The range check keeps the array access in bounds; types whose slot was never filled also give
  // null.
  std::shared_ptr<IJointSlot> GetJointSlot(int32_t type) const override {
    return type >= 1 && type <= 16 ? slots[static_cast<size_t>(type)] : nullptr;
  }
  std::span<const engine::Matrix4x4> RestLocalMatrices() const override { return {}; }
  std::string_view NodeNames() const override { return ""; }
  std::array<std::shared_ptr<JointSlot>, 17> slots{};
};

std::shared_ptr<JointSlot> Chain(std::initializer_list<int32_t> nodes) {
  auto slot = std::make_shared<JointSlot>();
  std::vector<JointMapEntry> entries;
  for (int32_t n : nodes) entries.push_back({n, 0, 0.0f, 0});
  slot->SetEntries(entries);
  return slot;
}

TEST(JointChoiceTableTest, BuildGetSetAndLabels) {
  FakeDefinition definition;
  definition.slots[7] = Chain({10, 11, 12});
  definition.slots[8] = Chain({10, 20, 21});  // leaves node 10 too: the first chain met wins
  definition.slots[12] = Chain({30, 31});
  JointChoiceTable table;
  table.BuildFromDefinition(definition);
  EXPECT_EQ(table.Get(10), 11);
  // Node 20 keeps its link from slot 8 even though that chain lost node 10 to slot 7.
  EXPECT_EQ(table.Get(20), 21);
  EXPECT_EQ(table.Get(30), 31);
  EXPECT_EQ(table.Get(99), -1);
  // Storing -1 makes the node read like one that is in no chain.
  table.Set(10, -1);
  EXPECT_EQ(table.Get(10), -1);
  table.Set(10, 20);
  EXPECT_EQ(table.Get(10), 20);

  JointLabelList labels;
  labels.Add("plain");
  labels.SetCode(1);
  labels.AddError("finger");
  EXPECT_EQ(labels.Count(), 2);
  EXPECT_TRUE(labels.Find(7).empty());
  // "plain" was added before SetCode(1), so only the error is found under code 1.
  ASSERT_EQ(labels.Find(1).size(), 1u);
  EXPECT_TRUE(labels.Find(1)[0].isError);
  std::vector<std::string> texts;
  labels.CopyAllTexts(texts);
  EXPECT_EQ(texts, (std::vector<std::string>{"plain", "finger"}));
  labels.Clear();
  EXPECT_EQ(labels.Code(), 0);
  EXPECT_EQ(labels.Count(), 0);

  JointSetupResult result;
  EXPECT_EQ(result.trunkEnd, -1);
  result.AddBranchChoice(7, {3, {4, 5}, -1, 2});
  // A second choice for the same type is appended, not written over the first.
  result.AddBranchChoice(7, {6, {7, 8}, 7, 3});
  EXPECT_EQ(result.branchChoices[7].size(), 2u);
}

}  // namespace
}  // namespace appweave
