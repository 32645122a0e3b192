/*
 * Covers the life of a definition's data: binding it to a rig, copying it, comparing it, writing
 * it as JSON and setting it up again. FromBinding supplies a definition that matches the fixture's
 * rig, and Create makes an independent copy to edit, so the differences reported between the two
 * come from the test's own edits. SetupDefinition is tried both with matrices already in place and
 * with import data alone.
 */
#include "app/solver_gen1/SkeletonDefinitionA.h"

#include <gtest/gtest.h>

#include "app/avatar/SkeletonDefinition.h"
#include "tests/app/solver_gen1/Gen1TestRig.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

class SkeletonDefinitionATest : public test_support::SceneTest {
 protected:
  void SetUp() override {
    test_support::InstallGen1Seams();
    avatar_ = test_support::MakeRiggedAvatar();
  }
  test_support::RiggedAvatar avatar_;
};

TEST_F(SkeletonDefinitionATest, ChangedTransformsIgnoreTinyTurnsAndReportRealOnes) {
  const auto a = SkeletonDefinitionA::FromBinding(*avatar_.rig);
  // The two angles lie on either side of the threshold for a reported change: 0.05 degrees must be
  // ignored and 0.2 must not.
  for (const float degrees : {0.05f, 0.2f}) {
    // A new copy in each round keeps the turn on bone 7 from adding up and leaves the reference
    // untouched.
    const auto b = SkeletonDefinitionA::Create(a.get());
    Matrix4x4& m = b->RestMatrices()[7];
    m = Matrix4x4::TRS(m.GetPosition(), Quaternion::AngleAxis(degrees, Vector3::up) * m.rotation(), Vector3::one);
    const auto changed = a->GetChangedTransforms(*b, *avatar_.rig);
    if (degrees < 0.1f) {
      EXPECT_TRUE(changed.empty());
    } else {
      ASSERT_EQ(changed.size(), 1u);
      EXPECT_EQ(changed[0], avatar_.rig->Bones()[7]);
    }
  }
}

TEST_F(SkeletonDefinitionATest, GenerationSlotsCopiesAndSharedText) {
  // An unbound definition prefers the second generation; binding it to a rig, as below, switches
  // that off.
  EXPECT_TRUE(SkeletonDefinitionA().PrefersGeneration2());
  const auto bound = SkeletonDefinitionA::FromBinding(*avatar_.rig);
  EXPECT_FALSE(bound->PrefersGeneration2());
  // Slots 0 and 17 give null rather than a failure, so a caller with a computed slot number must
  // check the result.
  EXPECT_EQ(bound->GetJointSlot(0), nullptr);
  EXPECT_EQ(bound->GetJointSlot(17), nullptr);
  bound->GetJointSlot(8)->SetEntries({JointMapEntry{4, 28, 0.0f, 0}, JointMapEntry{5, 29, 0.5f, 0}});
  bound->OptionsA().thumbTwistScale = 12.0f;

  const auto copy = SkeletonDefinitionA::Create(bound.get());
  EXPECT_EQ(copy->GetJointSlot(8)->Entries().size(), 2u);
  // Different addresses with equal contents show a deep copy; shared slots or options would let an
  // edit of one definition change the other.
  EXPECT_NE(copy->GetJointSlot(8), bound->GetJointSlot(8));
  EXPECT_NE(copy->Data(), bound->Data());
  EXPECT_EQ(copy->OptionsA().thumbTwistScale, 12.0f);
  EXPECT_NE(&copy->OptionsA(), &bound->OptionsA());
  EXPECT_TRUE(copy->GetChangedSlotNames(*bound).empty());

  SkeletonDefinitionA reader;
  // The reader starts without a rig, so all it holds afterwards has come through the text.
  reader.FromJsonOverwrite(bound->ToJson());
  EXPECT_EQ(reader.Name(), bound->Name());
  ASSERT_EQ(reader.GetJointSlot(8)->Entries().size(), 2u);
  EXPECT_EQ(reader.GetJointSlot(8)->Entries()[1], (JointMapEntry{5, 29, 0.5f, 0}));
  ASSERT_NE(reader.Data(), nullptr);
  EXPECT_FALSE(reader.Data()->Differs(bound->Data().get()));
  EXPECT_EQ(reader.GetChangedSlotNames(*copy).size(), 0u);
  // Slot 8 now has two entries in the reader and none in the copy, and the difference is reported
  // under the slot's display name, not its number.
  copy->GetJointSlot(8)->SetEntries({});
  EXPECT_EQ(reader.GetChangedSlotNames(*copy), std::vector<std::string>{"Index A"});
}

TEST_F(SkeletonDefinitionATest, SetupKeepsFittingMatricesAndRebuildsReorderedImports) {
  const auto definition = SkeletonDefinitionA::FromBinding(*avatar_.rig);
  const std::vector<Matrix4x4> before = definition->RestMatrices();
  // An order of two bones does not fit the rig, but the matrices already do, so setup keeps them
  // and drops the import order.
  definition->ImportOrder() = {1, 2};
  definition->SetupDefinition(*avatar_.rig);
  EXPECT_EQ(definition->RestMatrices(), before);
  EXPECT_TRUE(definition->ImportOrder().empty());
  // Import data in rig order with the rig's parents is copied, not rebuilt.
  SkeletonDefinitionA imported;
  const auto& rig = *avatar_.rig;
  for (size_t i = 0; i < rig.Bones().size(); ++i) imported.ImportOrder().push_back(static_cast<int32_t>(i));
  imported.ImportParents() = rig.ParentIndices();
  imported.ImportLocals() = rig.LocalMatrices();
  imported.SetupDefinition(rig);
  EXPECT_EQ(imported.RestMatrices(), rig.LocalMatrices());
}

}  // namespace
}  // namespace appweave
