/*
 * Compares a skeleton definition with altered clones of itself and checks which bones and joint
 * slots are reported as different. Each pose test clones the base, edits the clone's rest locals
 * or parent positions in place, and reads back the bone names and the hierarchy flag. Pose
 * differences have a tolerance, while slot entries are compared exactly. The base definition stays
 * unedited and is the left side of the definition comparisons.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/foundation/Errors.h"
#include "app/solver_gen2/SkeletonDefinitionB.h"
#include "tests/app/solver_gen2/Gen2TestSupport.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using S = SkeletonDefinition;

class SkeletonDefinitionBDiffTest : public test_support::SceneTest {
 protected:
  void SetUp() override {
    r_ = test_support::BuildGen2Rig();
    base_ = std::make_shared<SkeletonDefinitionB>(*r_.rig);
  }

  std::vector<std::string> Diff(const SkeletonDefinitionB& other, bool& hierarchyChanged) const {
    return base_->DiffPose(other, *r_.rig, hierarchyChanged);
  }

  // The rest local matrix of skeleton bone b in def, moved by offset and turned by degrees about y.
  void Change(SkeletonDefinitionB& def, int32_t b, Vector3 offset, float degrees) const {
    // A reference into the definition's own list, so the assignment below edits def directly.
    Matrix4x4& m = def.RestLocals()[static_cast<size_t>(r_.Id(b))];
    // The new turn is multiplied on the left, so it is about the y axis of the parent's space and
    // not the bone's own. The offset is added in that same space, and the scale is reset to one.
    m = Matrix4x4::TRS(m.GetPosition() + offset, Quaternion::Euler(0, degrees, 0) * m.rotation(), Vector3::one);
  }

  std::string Name(int32_t b) const { return r_.humanoid.Bone(b)->name(); }

  test_support::Gen2Rig r_;
  std::shared_ptr<SkeletonDefinitionB> base_;
};

TEST_F(SkeletonDefinitionBDiffTest, ClonesDifferInNothing) {
  // Starts as true, so the check on it fails unless the diff clears the flag itself.
  bool changed = true;
  EXPECT_TRUE(Diff(*base_->CloneB(), changed).empty());
  EXPECT_FALSE(changed);
  EXPECT_TRUE(base_->DiffJointSlots(*base_->CloneB()).empty());
}

TEST_F(SkeletonDefinitionBDiffTest, SmallRestChangesStayUnreportedLargerOnesAreNamed) {
  struct Case {
    const char* name;
    Vector3 offset;
    float degrees;
    bool reported;
  };
  // The pairs bracket the tolerances: the one for offsets lies between 0.005 and 0.02 units, the
  // one for turns between 0.05 and 0.5 degrees. Each case changes only one of the two, so neither
  // can hide the other.
  const Case cases[] = {{"0.005 units", {0.005f, 0, 0}, 0.0f, false},
                        {"0.02 units", {0.02f, 0, 0}, 0.0f, true},
                        {"0.05 degrees", {}, 0.05f, false},
                        {"0.5 degrees", {}, 0.5f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto other = base_->CloneB();
    Change(*other, S::LeftForeArm, c.offset, c.degrees);
    bool changed = true;
    const auto names = Diff(*other, changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(names, c.reported ? std::vector<std::string>{Name(S::LeftForeArm)} : std::vector<std::string>{});
  }
}

TEST_F(SkeletonDefinitionBDiffTest, ABoneIsNamedOnceAndReparentingIsAHierarchyChange) {
  const auto other = base_->CloneB();
  Change(*other, S::RightLeg, {0.1f, 0, 0}, 5.0f);
  Change(*other, S::Neck, {0, 0.1f, 0}, 0.0f);
  bool changed = true;
  // The right leg both moved and turned but appears once. The neck was edited second and is listed
  // first, so the order does not follow the edits.
  EXPECT_EQ(Diff(*other, changed), (std::vector<std::string>{Name(S::Neck), Name(S::RightLeg)}));
  EXPECT_FALSE(changed);

  // The left hand hangs from the spine in other.
  other->ParentPositions()[static_cast<size_t>(r_.Id(S::LeftHand))] = r_.Id(S::Spine);
  // The hand's rest local is unchanged; its new parent alone puts it in the list and raises the
  // flag.
  EXPECT_EQ(Diff(*other, changed),
            (std::vector<std::string>{Name(S::LeftHand), Name(S::Neck), Name(S::RightLeg)}));
  EXPECT_TRUE(changed);
  std::vector<std::string> hierarchy;
  std::vector<std::string> pose;
  // The split version sorts the same three bones by cause: the reparented hand in one list, the
  // two with changed rest locals in the other.
  base_->DiffPoseSplit(*other, *r_.rig, hierarchy, pose);
  EXPECT_EQ(hierarchy, std::vector<std::string>{Name(S::LeftHand)});
  EXPECT_EQ(pose, (std::vector<std::string>{Name(S::Neck), Name(S::RightLeg)}));
}

TEST_F(SkeletonDefinitionBDiffTest, ShorterOrForeignOthersAreRefused) {
  const auto other = base_->CloneB();
  // Leaves the clone a single node, fewer than the base has to compare.
  other->SetHierarchy(std::vector<int32_t>{0}, std::vector<int32_t>{-1}, std::vector<Matrix4x4>{Matrix4x4::identity});
  bool changed = false;
  EXPECT_THROW(Diff(*other, changed), IndexError);
}

TEST_F(SkeletonDefinitionBDiffTest, SlotsDifferByCountOrByAnyEntryField) {
  JointSlot a;
  JointSlot b;
  a.AssignEntries({{3, 1, 0.5f, 0}, {4, 2, 0.0f, 3}});
  // A weight off by 0.00001 already counts, since no tolerance applies to entries.
  b.AssignEntries({{3, 1, 0.50001f, 0}, {4, 2, 0.0f, 3}});
  EXPECT_TRUE(SkeletonDefinitionB::SlotsDiffer(a, b));
  b.AssignEntries({{3, 1, 0.5f, 0}, {4, 2, 0.0f, 3}});
  EXPECT_FALSE(SkeletonDefinitionB::SlotsDiffer(a, b));
  b.AssignEntries({{3, 1, 0.5f, 0}, {4, 2, 0.0f, 4}});
  EXPECT_TRUE(SkeletonDefinitionB::SlotsDiffer(a, b));
  b.AssignEntries({{3, 1, 0.5f, 0}});
  EXPECT_TRUE(SkeletonDefinitionB::SlotsDiffer(a, b));
  // NaN is unequal to itself, so two slots with identical NaN entries still count as different.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  a.AssignEntries({{3, 1, nan, 0}});
  b.AssignEntries({{3, 1, nan, 0}});
  EXPECT_TRUE(SkeletonDefinitionB::SlotsDiffer(a, b));

  const auto other = base_->CloneB();
  other->GetJointSlot(JointType::LegB)->AssignEntries({{47, 8, 0.0f, 2}});
  other->GetJointSlot(JointType::Trunk)->AssignEntries({{1, 24, 0.0f, 1}});
  // Leg B was filled first but Trunk is named first: the result follows slot order.
  EXPECT_EQ(base_->DiffJointSlots(*other), (std::vector<std::string>{"Trunk", "Leg B"}));
}

}  // namespace
}  // namespace appweave
