/*
 * Checks what binding gives a rig profile: a flat bone list with parent indices, lookups in both
 * directions, a mask of free bones and a rest pose. A layout definition comes from a bound tables
 * profile and is cloned, so tests can damage or shrink a copy and bind it to a plain profile. Two
 * kinds of index run side by side: rig bone ids, which index the mask and the definition's
 * parents, and profile indices, which index the bone list and the poses. Mixing them up is the
 * main risk when changing these tests.
 */
#include "app/solver_gen2/RigProfileBaseB.h"

#include <gtest/gtest.h>

#include "app/foundation/Errors.h"
#include "tests/app/solver_gen2/Gen2TestSupport.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using S = SkeletonDefinition;
using test_support::Near;
using test_support::SameRotation;

class RigProfileBaseBTest : public test_support::SceneTest {
 protected:
  void SetUp() override { r_ = test_support::BuildGen2Rig(); }

  // The tables profile's definition over r_: the layout's slots.
  std::shared_ptr<SkeletonDefinitionB> LayoutDefinition() {
    // The tables profile is only a means to get the slots filled. The clone is returned so that
    // the caller can edit it after this local profile is gone.
    RigProfileTablesB tables;
    tables.Bind(r_.skeleton, r_.rig, std::make_shared<BoneNameAliasTable>(*r_.rig));
    return tables.BoundDefinition()->CloneB();
  }

  test_support::Gen2Rig r_;
};

TEST_F(RigProfileBaseBTest, BothProfilesLayTheChainsOutInProfileOrder) {
  const auto p = test_support::BindBoth(r_);
  // The casts give both pointers one common type, which the braced list needs for the loop
  // variable.
  for (const RigProfileBaseB* profile : {static_cast<const RigProfileBaseB*>(p.tables.get()),
                                         static_cast<const RigProfileBaseB*>(p.plain.get())}) {
    ASSERT_TRUE(profile->IsBound());
    // The count is 5 trunk + 2 x 4 leg + 2 x 4 arm + 3 head + 10 x 3 finger bones = 54.
    ASSERT_EQ(profile->BoneCount(), 54);
    const auto& parents = profile->Parents();
    // Trunk 0-4 from the root; legs 5-8 and 9-12 under 0; arms 13-16, 17-20 and head 21-23 under
    // 4; fingers 24-38 under hand A (16), 39-53 under hand B (20).
    EXPECT_EQ(parents[0], -1);
    for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(parents[static_cast<size_t>(i)], i - 1);
    EXPECT_EQ(parents[5], 0);
    EXPECT_EQ(parents[9], 0);
    EXPECT_EQ(parents[13], 4);
    EXPECT_EQ(parents[17], 4);
    EXPECT_EQ(parents[21], 4);
    // Finger f starts at 24 + 3f. For f = 7 that is bone 45, which hangs under hand B (20), and
    // bone 46 hangs under 45.
    for (int32_t f = 0; f < 10; ++f) {
      EXPECT_EQ(parents[static_cast<size_t>(24 + 3 * f)], f < 5 ? 16 : 20) << f;
      EXPECT_EQ(parents[static_cast<size_t>(25 + 3 * f)], 24 + 3 * f);
    }
    EXPECT_EQ(profile->BoneList()[0], r_.humanoid.Bone(S::Hips));
    EXPECT_EQ(profile->BoneList()[16], r_.humanoid.Bone(S::LeftHand));
    EXPECT_EQ(profile->BoneList()[8], r_.humanoid.Bone(S::LeftToeBase));
    EXPECT_EQ(profile->PelvisIndex(), 0);
    EXPECT_EQ(profile->FootEndIndexA(), 8);
    EXPECT_EQ(profile->FootEndIndexB(), 12);
    EXPECT_EQ(profile->UpperLegIndexA(), 5);
    EXPECT_EQ(profile->ClavicleIndexA(), 13);
    EXPECT_EQ(profile->ClavicleIndexB(), 17);
    EXPECT_EQ(profile->LegEndBoneIds(), std::make_pair(r_.Id(S::LeftToeBase), r_.Id(S::RightToeBase)));
    // These positions count within the slot, not within the profile: the hand and the toe are both
    // the fourth entry of their chain, hence 3.
    EXPECT_EQ(profile->GetJointSlot(JointType::ArmA)->Kind3Position(), 3);
    EXPECT_EQ(profile->GetJointSlot(JointType::LegB)->Kind4Position(), 3);
    EXPECT_EQ(profile->IndexOfJoint(0), r_.Id(S::Hips));
    // Indices just outside 0 to 53 give -1 instead of throwing.
    EXPECT_EQ(profile->IndexOfJoint(-1), -1);
    EXPECT_EQ(profile->IndexOfJoint(54), -1);
    int32_t index = -1;
    EXPECT_TRUE(profile->TryGetBoneIndex(r_.humanoid.Bone(S::RightHandPinky3), index));
    // The little finger of hand B starts at 39 + 3 x 4 = 51, so its third joint is 53.
    EXPECT_EQ(index, 53);
    EXPECT_FALSE(profile->TryGetBoneIndex(r_.humanoid.armature, index));
    // A failed lookup overwrites the output with 0, which is also the pelvis index. Callers must
    // therefore test the returned flag and not the index.
    EXPECT_EQ(index, 0);
    // Slot types run from 1 to 16, and a type outside that range gives null.
    for (const int32_t type : {0, 17, -2}) EXPECT_EQ(profile->GetJointSlot(type), nullptr);
  }
  // The plain profile's rest pose is the rig's: the identity-rotation T-pose, globals at the
  // bones' world positions.
  const PoseHierarchy& rest = *p.plain->RestPose();
  for (int32_t i = 0; i < rest.BoneCount(); ++i) {
    EXPECT_TRUE(Near(rest.GlobalRef(i).GetPosition(), p.plain->BoneList()[static_cast<size_t>(i)]->position())) << i;
  }
}

TEST_F(RigProfileBaseBTest, FreeBonesAreTheMappedBonesWithNoChainBoneAtOrBelowThem) {
  auto r = test_support::BuildGen2Rig({.variant = test_support::HumanoidVariant::Extended70});
  const auto p = test_support::BindBoth(r);
  const auto& mask = p.plain->FreeBoneMask();
  ASSERT_EQ(mask.size(), static_cast<size_t>(r.rig->BoneCount()));
  int32_t free = 0;
  for (int32_t id = 0; id < r.rig->BoneCount(); ++id) {
    int32_t index = 0;
    // The mask is indexed by rig bone id, so the chain test goes through the transform rather than
    // comparing the id with profile indices.
    const bool chainBone = p.plain->TryGetBoneIndex(r.rig->Bones()[static_cast<size_t>(id)], index);
    if (mask[static_cast<size_t>(id)]) {
      ++free;
      EXPECT_FALSE(chainBone) << id;
    }
  }
  // The armature above the chains is not free; the 15 extra bones (twists, tips, head end) are.
  EXPECT_FALSE(mask[0]);
  EXPECT_EQ(free, 15);

  // A bone re-parented in the definition is not free, nor is anything above it.
  auto definition = p.plain->BoundDefinition()->CloneB();
  const int32_t tip = r.rig->IndexOfName("HeadEnd");
  ASSERT_GE(tip, 0);
  ASSERT_TRUE(mask[static_cast<size_t>(tip)]);
  // The edit goes into a clone, so the mask of the already bound profile stays as it was and can
  // serve as the starting point for the comparison.
  definition->ParentPositions()[static_cast<size_t>(tip)] = r.Id(S::Hips);
  RigProfilePlainB plain;
  plain.Bind(nullptr, definition, r.rig);
  EXPECT_FALSE(plain.FreeBoneMask()[static_cast<size_t>(tip)]);
}

TEST_F(RigProfileBaseBTest, AFailedSetUpKeepsTheEarlierProfileAndALaterOneKeepsOldBoneIdKeys) {
  RigProfilePlainB profile;
  const auto good = LayoutDefinition();
  profile.Bind(nullptr, good, r_.rig);
  ASSERT_TRUE(profile.IsBound());
  const auto restBefore = profile.RestPose();

  // A trunk that runs the wrong way fails validation: nothing but the bound references changes.
  auto bad = good->CloneB();
  auto trunk = std::vector<JointMapEntry>(bad->GetJointSlot(JointType::Trunk)->Entries().begin(),
                                          bad->GetJointSlot(JointType::Trunk)->Entries().end());
  // Positions 1 and 3 trade places, which puts a deeper spine bone ahead of its own ancestor.
  std::swap(trunk[1], trunk[3]);
  bad->GetJointSlot(JointType::Trunk)->AssignEntries(trunk);
  profile.Bind(nullptr, bad, r_.rig);
  EXPECT_FALSE(profile.IsBound());
  // After a failed bind the definition is the new one while the rest pose and bone count still
  // belong to the old one. IsBound must be checked before they are used together.
  EXPECT_EQ(profile.BoundDefinition(), bad);
  EXPECT_EQ(profile.RestPose(), restBefore);
  EXPECT_EQ(profile.BoneCount(), 54);

  // A smaller definition (no fingers of hand B): the bone-id lookup keeps the ids it does not list.
  auto small = good->CloneB();
  for (int32_t type = 12; type <= 16; ++type) small->GetJointSlot(type)->AssignEntries({});
  profile.Bind(nullptr, small, r_.rig);
  ASSERT_TRUE(profile.IsBound());
  // Types 12 to 16 are the five fingers of hand B, so 5 x 3 = 15 bones go and 54 - 15 = 39 remain.
  EXPECT_EQ(profile.BoneCount(), 39);
  // The leftover index 53 lies past the end of the 39-bone list, so the raw map must not be used
  // to index it. TryGetBoneIndex reports the bone as absent.
  EXPECT_EQ(profile.ProfileIndexByBoneId().at(r_.Id(S::RightHandPinky3)), 53);
  int32_t index = 0;
  EXPECT_FALSE(profile.TryGetBoneIndex(r_.humanoid.Bone(S::RightHandPinky3), index));
}

TEST_F(RigProfileBaseBTest, CapturedRestPoseHasNoScale) {
  RigProfilePlainB profile;
  // There is no bone list to read before the first bind, so the capture throws.
  EXPECT_THROW(profile.CaptureRestPose(), InvalidOperationError);
  profile.Bind(nullptr, LayoutDefinition(), r_.rig);
  // Scaling a spine bone also moves and scales everything under it. The capture has to keep the
  // moved world positions but drop the scale itself.
  r_.humanoid.Bone(S::Spine1)->SetLocalScale({2, 2, 2});
  r_.humanoid.Bone(S::LeftArm)->SetLocalRotation(Quaternion::Euler(0, 0, 40));
  const PoseHierarchy pose = profile.CaptureRestPose();
  for (int32_t i = 0; i < pose.BoneCount(); ++i) {
    EXPECT_TRUE(Near(pose.GlobalRef(i).lossyScale(), Vector3::one)) << i;
    EXPECT_TRUE(Near(pose.GlobalRef(i).GetPosition(), profile.BoneList()[static_cast<size_t>(i)]->position(), 1e-4f));
  }
  // Profile bone 14 is the left upper arm, second in the chain that starts at 13. Its parents have
  // identity rotations in the T-pose, so the local 40 degrees are also its global rotation.
  EXPECT_TRUE(SameRotation(pose.GlobalRef(14).rotation(), Quaternion::Euler(0, 0, 40)));
}

TEST(RigProfileBaseBStaticTest, ChildListsAndRequiredKinds) {
  const auto children = RigProfileBaseB::BuildChildLists(std::vector<int32_t>{-1, 0, 0, 1});
  // Bones 1 and 2 name 0 as their parent and bone 3 names 1. Leaf bones still get an empty list,
  // so the table has one row per bone.
  EXPECT_EQ(*children, (PoseHierarchy::ChildTable{{1, 2}, {3}, {}, {}}));
  // Parent 4 does not exist in a list of two bones and is rejected, while -1 is accepted as the
  // root mark.
  EXPECT_THROW(RigProfileBaseB::BuildChildLists(std::vector<int32_t>{-1, 4}), IndexError);
  // Whole vectors are compared, so the order of the kinds counts too.
  EXPECT_EQ(RigProfileBaseB::RequiredKinds(1), (std::vector<int32_t>{0, 2, 3, 4}));
  EXPECT_EQ(RigProfileBaseB::RequiredKinds(5), (std::vector<int32_t>{0, 5, 2, 3}));
  EXPECT_EQ(RigProfileBaseB::RequiredKinds(7), (std::vector<int32_t>{0}));
}

}  // namespace
}  // namespace appweave
