/*
 * Checks the node list that a plain profile derives from its definition, linking reference bones
 * to rig bones by index rather than by transform. The tests read the list made by a normal bind,
 * build one directly from a shortened definition, and confirm that a failed bind leaves the
 * earlier list in place.
 */
#include "app/solver_gen2/RigProfilePlainB.h"

#include <gtest/gtest.h>

#include "app/avatar/RigMappingAsset.h"
#include "tests/app/solver_gen2/Gen2TestSupport.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using S = SkeletonDefinition;

class RigProfilePlainBTest : public test_support::SceneTest {
 protected:
  void SetUp() override {
    r_ = test_support::BuildGen2Rig();
    profiles_ = test_support::BindBoth(r_);
  }

  test_support::Gen2Rig r_;
  test_support::BoundProfiles profiles_;
};

TEST_F(RigProfilePlainBTest, NodeListTiesEveryReferenceBoneToItsRigBone) {
  const auto& nodes = profiles_.plain->NodeList();
  ASSERT_TRUE(nodes);
  const auto& names = RigMappingAsset::Instance().BoneNames();
  // The name table has one more element than the list because index 0 has no node; Index therefore
  // runs from 1 to 54.
  ASSERT_EQ(nodes->Nodes.size(), names.size() - 1);
  // The reference skeleton is the 55-bone skeleton and the fixture's bones carry its names: each
  // reference bone 1-54 gets the rig bone of the same name.
  for (const BoneHierarchyNode& node : nodes->Nodes) {
    EXPECT_EQ(node.Name, names[static_cast<size_t>(node.Index)]);
    // Nodes carry no transform, so the link to the rig rests on SourceIndex alone.
    EXPECT_FALSE(node.BoneTransform);
    EXPECT_EQ(node.SourceIndex, r_.rig->IndexOfName(node.Name)) << node.Name;
  }
}

TEST_F(RigProfilePlainBTest, ShortSlotsLeaveTheirLaterReferenceBonesUnassigned) {
  auto definition = profiles_.tables->BoundDefinition()->CloneB();
  auto trunk = definition->GetJointSlot(JointType::Trunk)->Entries();
  // Only the first three of the five trunk entries are kept. Keypoints 15 and 16 belong to the
  // fourth and fifth, so their reference bones end up with source -1, while 24 and 14 keep theirs.
  definition->GetJointSlot(JointType::Trunk)->AssignEntries({trunk.begin(), trunk.begin() + 3});
  const auto nodes = RigProfilePlainB::BuildNodeList(*definition);
  const RigMappingAsset& asset = RigMappingAsset::Instance();
  auto sourceOf = [&](int32_t keypoint) { return nodes->SourceIndexOf(asset.GetBoneForKeypoint(keypoint)); };
  EXPECT_EQ(sourceOf(24), r_.Id(S::Hips));
  EXPECT_EQ(sourceOf(14), r_.Id(S::Spine1));
  EXPECT_EQ(sourceOf(15), -1);
  EXPECT_EQ(sourceOf(16), -1);
}

TEST_F(RigProfilePlainBTest, ABindThatFailsValidationKeepsTheNodeList) {
  const auto before = profiles_.plain->NodeList();
  auto bad = profiles_.tables->BoundDefinition()->CloneB();
  // An empty trunk makes the definition fail validation, which is the quickest way to a rejected
  // bind.
  bad->GetJointSlot(JointType::Trunk)->AssignEntries({});
  profiles_.plain->Bind(profiles_.tables.get(), bad, r_.rig);
  EXPECT_FALSE(profiles_.plain->IsBound());
  // The same list object is expected, not merely an equal one.
  EXPECT_EQ(profiles_.plain->NodeList(), before);
}

}  // namespace
}  // namespace appweave
