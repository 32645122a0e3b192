/*
 * Measures the bend direction of a limb from three bones, and tracks which checked bones touch the
 * floor. The leg tests pass a snapshot, a slot and the current direction, and expect that
 * direction back when nothing better can be measured. The contact test runs the checks on a
 * profile without a skeleton, then updates contacts and sets some by hand to see which limbs count
 * as grounded.
 */
#include "app/pose/RigBoneFlags.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/avatar/RigProfileTables.h"
#include "app/foundation/Errors.h"
#include "app/pose/JointSlot.h"
#include "app/pose/PoseKinematicsFactory.h"
#include "app/pose/RigWorldPoseSnapshot.h"
#include "tests/app/pose/PoseTestUtil.h"

namespace appweave {
namespace {

using engine::Vector3;
using test_support::Trs;

// hip (0), knee (1), ankle (2) with the knee offset by kneeOffset.
RigWorldPoseSnapshot Leg(Vector3 kneeOffset, std::optional<RigWorldPoseSnapshot::Flags> flags) {
  // All three bones are roots, so the matrices given below are also their global positions and the
  // knee can move without carrying the ankle along.
  const std::vector<int> parents = {-1, -1, -1};
  return RigWorldPoseSnapshot(
      parents, PoseHierarchy::ChildListsFromParents(parents),
      {Trs({0, 1, 0}), Trs(Vector3(0, 0.5f, 0) + kneeOffset), Trs({0, 0.1f, 0})}, flags);
}

std::shared_ptr<JointSlot> LegSlot() {
  auto slot = std::make_shared<JointSlot>();
  slot->SetEntries(std::vector<JointMapEntry>(3));
  const std::vector<int32_t> bones = {0, 1, 2};
  slot->SetBoneIndices(bones);
  return slot;
}

TEST(RigBoneFlagsTest, BendDirectionFollowsTheMiddleBoneAndKeepsItWhenInLine) {
  const auto slot = LegSlot();
  const RigWorldPoseSnapshot bent = Leg({0, 0, 0.2f}, std::nullopt);
  // Hip and ankle lie on a vertical line and the knee is 0.2 in front of it, so the direction is
  // forward. Passing back as the current direction shows that it gets replaced.
  test_support::ExpectNear(RigBoneFlags::MeasureBendDirection(slot.get(), bent, 0, Vector3::back),
                           Vector3::forward, 1e-5f);
  const RigWorldPoseSnapshot straight = Leg({}, std::nullopt);
  test_support::ExpectNear(
      RigBoneFlags::MeasureBendDirection(slot.get(), straight, 0, Vector3::left), Vector3::left, 0);
  // A missing slot or one too short for the three bones keeps the direction.
  test_support::ExpectNear(RigBoneFlags::MeasureBendDirection(nullptr, bent, 0, Vector3::left),
                           Vector3::left, 0);
  // Starting at entry 1 would need entries 1 to 3, and the slot ends at 2.
  test_support::ExpectNear(RigBoneFlags::MeasureBendDirection(slot.get(), bent, 1, Vector3::left),
                           Vector3::left, 0);
}

TEST(RigBoneFlagsTest, WithoutASkeletonChecksPassButNeverSetAContact) {
  InstallPoseKinematics();
  RigProfileTables profile;
  profile.InitJointSlots();
  RigBoneFlags flags;
  // At this point no checks have run and the snapshot has no flags, and the call throws. The later
  // call follows RunChecks and passes a snapshot with both flags.
  EXPECT_THROW(flags.UpdateContacts(profile, Leg({}, std::nullopt)), InvalidOperationError);
  EXPECT_TRUE(flags.RunChecks(profile).ok);
  for (int c = 0; c < RigBoneFlags::kCheckCount; ++c) {
    ASSERT_TRUE(flags.GetCheck(static_cast<RigBoneFlags::Check>(c)));
    // The check object exists even when there was no skeleton to measure; Recorded tells the two
    // cases apart.
    EXPECT_FALSE(flags.GetCheck(static_cast<RigBoneFlags::Check>(c))->Recorded());
  }
  // Every key bone reads bone 0, which sits on the floor with the ankle flags set: nothing was
  // recorded, so nothing is in contact.
  const std::vector<int> parents = {-1};
  const RigWorldPoseSnapshot onFloor(parents, PoseHierarchy::ChildListsFromParents(parents),
                                     {Trs({0, 0, 0})}, RigWorldPoseSnapshot::Flags{true, true});
  flags.UpdateContacts(profile, onFloor);
  for (int c = 0; c < RigBoneFlags::kCheckCount; ++c)
    EXPECT_FALSE(flags.Contact(static_cast<RigBoneFlags::Check>(c))) << c;
  test_support::ExpectNear(flags.LegBendA, Vector3::forward, 0);  // empty slots keep the defaults
  test_support::ExpectNear(flags.ArmBendB, Vector3::back, 0);

  flags.SetContact(RigBoneFlags::AnkleA, true);
  flags.SetContact(RigBoneFlags::WristB, true);
  EXPECT_TRUE(flags.IsLimbGrounded(1));
  EXPECT_TRUE(flags.IsLimbGrounded(5));
  // With every contact set, limb 3 still answers false, so its result does not follow from the
  // contacts, unlike limbs 1 and 5.
  for (int c = 0; c < RigBoneFlags::kCheckCount; ++c)
    flags.SetContact(static_cast<RigBoneFlags::Check>(c), true);
  EXPECT_FALSE(flags.IsLimbGrounded(3));
  // Removes the process-wide factory installed at the start, so that later tests do not inherit
  // it.
  PoseKinematicsSeam::Install(nullptr);
}

}  // namespace
}  // namespace appweave
