// The IK rig's index tables over its 25 bones (SkeletonDefinition::Body25; a bone's position
// there is its rig index, parents before children): `RigBoneIndices` (the rig index of each named
// bone), `LegBoneIndices` (one leg), the parent array and the ancestor table, with their
// validated construction from the rig mapping's parent list. Value types; the builders are pure.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "app/avatar/SkeletonDefinition.h"

namespace appweave {

inline constexpr int32_t kRigBoneCount = 25;

// Rig index of each rig bone's parent, -1 for the root.
using RigParentArray = std::array<int32_t, kRigBoneCount>;
// Cell [a][b] is true when a == b or rig bone a is an ancestor of rig bone b.
using RigAncestorTable = std::array<std::array<bool, kRigBoneCount>, kRigBoneCount>;
// Rig index of each skeleton bone, -1 for a bone outside the rig.
using BoneToRigTable = std::array<int32_t, SkeletonDefinition::Count>;

struct LegBoneIndices {
  int32_t UpLeg = 0;
  int32_t Leg = 0;
  int32_t Foot = 0;
  int32_t Toe = 0;
};

struct RigBoneIndices {
  int32_t Root = 0, Hips = 0, Spine = 0, Spine1 = 0, Spine2 = 0, Spine3 = 0, Neck = 0, Neck1 = 0, Head = 0;
  int32_t LeftShoulder = 0, LeftArm = 0, LeftForeArm = 0, LeftHand = 0;
  int32_t RightShoulder = 0, RightArm = 0, RightForeArm = 0, RightHand = 0;
  int32_t LeftUpLeg = 0, LeftLeg = 0, LeftFoot = 0, LeftToeBase = 0;
  int32_t RightUpLeg = 0, RightLeg = 0, RightFoot = 0, RightToeBase = 0;

  // The skeleton bone of each field, in field order.
  static constexpr std::array<int32_t, kRigBoneCount> kSkeletonBones{0, 1,  2,  3,  4,  5,  6,  7,  8,  28, 29, 30, 31,
                                                                     9, 10, 11, 12, 51, 52, 53, 54, 47, 48, 49, 50};

  LegBoneIndices LeftLegChain() const { return {LeftUpLeg, LeftLeg, LeftFoot, LeftToeBase}; }
  LegBoneIndices RightLegChain() const { return {RightUpLeg, RightLeg, RightFoot, RightToeBase}; }

  // Every field looked up by its skeleton bone; a bone outside the rig throws IndexError.
  static RigBoneIndices FromBoneToRig(const BoneToRigTable& boneToRig);
};

// Skeleton bone -> rig index over SkeletonDefinition::Body25.
BoneToRigTable BuildBoneToRig();
// The rig parents from parentBones (parent skeleton bone by skeleton bone, -1 for none). Throws
// InvalidDataError when the list does not cover the skeleton or a rig bone's parent is not a rig
// bone that comes before it (the root alone has none).
RigParentArray BuildRigParents(std::span<const int32_t> parentBones, const BoneToRigTable& boneToRig);
// Walks each bone's parents.
RigAncestorTable BuildAncestorTable(const RigParentArray& parents);

}  // namespace appweave
