/*
 * Pins down the fixed 55-bone skeleton layout that the pose, rig and solver code index into by
 * number. The tests check the bone lists, the parent table, the maps to hand slots and humanoid
 * bones, the finger tables and the left-right mirror. These tables depend on each other's order,
 * so moving one bone in one of them breaks lookups in the others. Most checks therefore compare
 * positions and not only contents.
 */
#include "app/avatar/SkeletonDefinition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/avatar/SkeletonPose.h"

namespace appweave {
namespace {

using S = SkeletonDefinition;

TEST(SkeletonDefinitionTest, ListsHoldTheirBonesInOrder) {
  EXPECT_EQ(S::Count, 55);
  EXPECT_FALSE(S::IsBone(S::Count));
  // The finger list holds 15 right-hand bones and then the left hand's. The list with hands puts
  // each hand before its fingers, which moves the left half from 15 to 16.
  EXPECT_EQ(S::Fingers[0], S::RightHandThumb1);
  EXPECT_EQ(S::Fingers[15], S::LeftHandThumb1);
  EXPECT_EQ(S::HandsWithFingers[0], S::RightHand);
  EXPECT_EQ(S::HandsWithFingers[16], S::LeftHand);
  // Body25 ends with the left leg chain, in the same order as the chain's own list.
  EXPECT_TRUE(std::equal(S::Body25.end() - 4, S::Body25.end(), S::LeftLegChain.begin()));
  EXPECT_EQ(S::Body22[0], 1);
  EXPECT_EQ(S::Body22[1], 3);
  EXPECT_EQ(S::AllBonesButRoot.front(), 1);
  EXPECT_EQ(S::AllBonesButRoot.back(), 54);
  // Body25 is ascending with every parent before its child, so the IK rig can walk it in order.
  EXPECT_TRUE(std::is_sorted(S::Body25.begin(), S::Body25.end()));
  // A parent outside the list would leave a bone with nothing to hang from when only these bones
  // are used.
  for (int32_t bone : S::Body25) {
    const int32_t parent = S::StandardParents[static_cast<size_t>(bone)];
    EXPECT_TRUE(parent == -1 || std::find(S::Body25.begin(), S::Body25.end(), parent) != S::Body25.end()) << bone;
  }
  // Ring last: thumb, index, middle, pinky, ring per hand, left hand first.
  EXPECT_EQ(S::FingersRingLast[9], S::LeftHandPinky1);
  EXPECT_EQ(S::FingersRingLast[12], S::LeftHandRing1);
  EXPECT_EQ(S::FingersRingLast[15], S::RightHandThumb1);
  EXPECT_EQ(S::ToePair.first, S::LeftToeBase);
  EXPECT_EQ(S::ToePair.second, S::RightToeBase);
}

TEST(SkeletonDefinitionTest, StandardParentsFormOneTreeWithParentsFirst) {
  for (int32_t bone = 1; bone < S::Count; ++bone) {
    const int32_t parent = S::StandardParents[static_cast<size_t>(bone)];
    // A parent index that is at least 0 and below the bone's own means every climb ends at bone 0,
    // so there are no cycles or second roots, and one forward pass can compute world transforms.
    EXPECT_GE(parent, 0);
    EXPECT_LT(parent, bone);
  }
  EXPECT_EQ(S::StandardParents[0], -1);
  EXPECT_EQ(S::StandardParents[S::LeftShoulder], S::Spine3);
  EXPECT_EQ(S::StandardParents[S::RightHandPinky1], S::RightHand);
}

TEST(SkeletonDefinitionTest, HandSlotsCoverArmsHandsAndFingersOnly) {
  std::set<int32_t> slots;
  for (int32_t bone = 0; bone < S::Count; ++bone) {
    if (auto slot = S::HandSlot(bone)) slots.insert(*slot);
  }
  // With 36 distinct values between 0 and 35, the slots have no gaps. Each side takes 18, so a
  // right-side slot is its left twin plus 18, as with the arms at 0 and 18.
  EXPECT_EQ(slots.size(), 36u);
  EXPECT_EQ(*slots.begin(), 0);
  EXPECT_EQ(*slots.rbegin(), 35);
  // The last two values lie outside the skeleton and must give an empty result, just like bones
  // that have no slot.
  for (int32_t bone : {0, 1, 5, 8, 9, 28, 47, 54, 55, -1}) EXPECT_FALSE(S::HandSlot(bone)) << bone;
  EXPECT_EQ(S::HandSlot(S::LeftArm), 0);
  EXPECT_EQ(S::HandSlot(S::LeftHandPinky1), 9);
  EXPECT_EQ(S::HandSlot(S::LeftHandRing1), 12);
  EXPECT_EQ(S::HandSlot(S::LeftHandThumb3), 17);
  EXPECT_EQ(S::HandSlot(S::RightArm), 18);
  EXPECT_EQ(S::HandSlot(S::RightHandThumb3), 35);
}

TEST(SkeletonDefinitionTest, HumanBonesMirrorTheSkeletonsSides) {
  using H = engine::HumanBodyBones;
  EXPECT_EQ(S::HumanBone(S::Hips), H::Hips);
  EXPECT_EQ(S::HumanBone(S::Spine3), H::UpperChest);
  EXPECT_EQ(S::HumanBone(S::LeftArm), H::LeftUpperArm);
  EXPECT_EQ(S::HumanBone(S::RightHandPinky3), H::RightLittleDistal);
  EXPECT_EQ(S::HumanBone(S::LeftToeBase), H::LeftToes);
  for (int32_t bone : {S::Entity, S::Spine2, S::Neck1, -1, 55}) EXPECT_FALSE(S::HumanBone(bone)) << bone;
  // No humanoid bone is used twice, and the two hand lists map to the two hands' fingers.
  std::set<H> seen;
  for (int32_t bone = 0; bone < S::Count; ++bone) {
    if (auto human = S::HumanBone(bone)) {
      EXPECT_TRUE(seen.insert(*human).second) << bone;
    }
  }
  for (size_t i = 0; i < 15; ++i) {
    const auto left = static_cast<int32_t>(*S::HumanBone(S::LeftFingers[i]));
    const auto right = static_cast<int32_t>(*S::HumanBone(S::RightFingers[i]));
    // The finger lists must follow the engine's enum order: entry i is the left thumb's first
    // joint plus i, and its right twin lies 15 further on.
    EXPECT_EQ(left, static_cast<int32_t>(H::LeftThumbProximal) + static_cast<int32_t>(i));
    EXPECT_EQ(right, left + 15);
  }
}

TEST(SkeletonDefinitionTest, FingerTablesAreParallelToFingers) {
  // Read these by position in the finger list: 0 is the right thumb's first joint, 15 the left
  // thumb's, and 29 the last left finger bone.
  EXPECT_FLOAT_EQ(S::FingerRestCorrections[0].x, -0.02430992f);
  EXPECT_FLOAT_EQ(S::FingerPresetTwo[29].z, 0.1010563f);
  EXPECT_FLOAT_EQ(S::FingerPresetOne[15].y, 0.2909462f);
  for (const auto& q : S::FingerPresetNeutral) EXPECT_EQ(q, engine::Quaternion::identity);
}

TEST(SkeletonDefinitionTest, MirrorBoneIndexSwapsSidesAndKeepsTheTrunk) {
  struct Case {
    int32_t bone;
    int32_t twin;
  };
  // Twins differ by 19 in the arms (10 and 29) and by 4 in the legs (50 and 54). Trunk bones map
  // to themselves, and 60, beyond the skeleton, comes back unchanged.
  for (const Case c : {Case{29, 10}, Case{10, 29}, Case{13, 32}, Case{32, 13}, Case{54, 50}, Case{50, 54},
                       Case{8, 8}, Case{0, 0}, Case{28, 9}, Case{46, 27}, Case{47, 51}, Case{60, 60}}) {
    EXPECT_EQ(SkeletonPose::MirrorBoneIndex(c.bone), c.twin) << c.bone;
  }
  // Mirroring twice must return the starting bone, otherwise swapping the sides of a pose would
  // lose or double a bone.
  for (int32_t bone = 0; bone < S::Count; ++bone) {
    EXPECT_EQ(SkeletonPose::MirrorBoneIndex(SkeletonPose::MirrorBoneIndex(bone)), bone);
  }
}

}  // namespace
}  // namespace appweave
