/*
 * Builds the index tables that translate between skeleton bones and the rig's compact numbering
 * from 0 to 24. BuildBoneToRig comes first, since its table feeds both the named-index lookup and
 * the parent array; the ancestor table is then derived from the parents. Bad mappings are rejected
 * by exception during construction, and the ancestor walk relies on the parent order checked
 * there.
 */
#include "app/ik/RigBoneIndices.h"

#include <string>

#include "app/foundation/Errors.h"
#include "app/ik/IkTexts.h"

namespace appweave {

RigBoneIndices RigBoneIndices::FromBoneToRig(const BoneToRigTable& boneToRig) {
  std::array<int32_t, kRigBoneCount> values{};
  for (int32_t i = 0; i < kRigBoneCount; ++i) {
    const int32_t rig = boneToRig[static_cast<std::size_t>(kSkeletonBones[static_cast<std::size_t>(i)])];
    // A negative entry marks a bone outside the rig; stopping here keeps it from ending up in a
    // named field and being used as an array index.
    if (rig < 0) throw IndexError(std::string(ik_texts::kRigIndexRange));
    values[static_cast<std::size_t>(i)] = rig;
  }
  RigBoneIndices r;
  // Must list the fields in the order of kSkeletonBones: entry 9 there is skeleton bone 28, so
  // values[9] goes to LeftShoulder. Swapping two entries would still compile and silently exchange
  // two bones.
  int32_t* fields[kRigBoneCount] = {&r.Root,         &r.Hips,        &r.Spine,     &r.Spine1,        &r.Spine2,
                                    &r.Spine3,       &r.Neck,        &r.Neck1,     &r.Head,          &r.LeftShoulder,
                                    &r.LeftArm,      &r.LeftForeArm, &r.LeftHand,  &r.RightShoulder, &r.RightArm,
                                    &r.RightForeArm, &r.RightHand,   &r.LeftUpLeg, &r.LeftLeg,       &r.LeftFoot,
                                    &r.LeftToeBase,  &r.RightUpLeg,  &r.RightLeg,  &r.RightFoot,     &r.RightToeBase};
  for (std::size_t i = 0; i < values.size(); ++i) *fields[i] = values[i];
  return r;
}

BoneToRigTable BuildBoneToRig() {
  BoneToRigTable table;
  // Bones that Body25 does not name keep -1, which the other builders test for.
  table.fill(-1);
  for (int32_t i = 0; i < kRigBoneCount; ++i) {
    table[static_cast<std::size_t>(SkeletonDefinition::Body25[static_cast<std::size_t>(i)])] = i;
  }
  return table;
}

RigParentArray BuildRigParents(std::span<const int32_t> parentBones, const BoneToRigTable& boneToRig) {
  if (parentBones.size() < static_cast<std::size_t>(SkeletonDefinition::Count)) {
    throw InvalidDataError(std::string(ik_texts::kParentTableTooShort));
  }
  RigParentArray parents;
  for (int32_t i = 0; i < kRigBoneCount; ++i) {
    const int32_t bone = SkeletonDefinition::Body25[static_cast<std::size_t>(i)];
    const int32_t parentBone = parentBones[static_cast<std::size_t>(bone)];
    int32_t parent = -1;
    if (parentBone != -1) {
      // A parent number that IsBone refuses never indexes the table; it becomes -1 and is rejected
      // below.
      parent = SkeletonDefinition::IsBone(parentBone) ? boneToRig[static_cast<std::size_t>(parentBone)] : -1;
      // One forward pass computes every world matrix: a parent must be a rig bone before its child.
      if (parent < 0 || parent >= i)
        throw InvalidDataError(std::string(ik_texts::kParentOutsideRig) + std::to_string(bone));
    } else if (i != 0) {
      throw InvalidDataError(std::string(ik_texts::kParentOutsideRig) + std::to_string(bone));
    }
    parents[static_cast<std::size_t>(i)] = parent;
  }
  return parents;
}

RigAncestorTable BuildAncestorTable(const RigParentArray& parents) {
  RigAncestorTable table{};
  for (int32_t a = 0; a < kRigBoneCount; ++a) {
    for (int32_t b = 0; b < kRigBoneCount; ++b) {
      int32_t p = b;
      // Parents come before their children, so the walk ends within kRigBoneCount steps.
      while (p != -1 && p != a) p = parents[static_cast<std::size_t>(p)];
      // The walk from b ends on a if it meets it, at once for a == b, or on -1 past the root,
      // which no a equals.
      table[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] = p == a;
    }
  }
  return table;
}

}  // namespace appweave
