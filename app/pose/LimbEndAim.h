#pragma once
// LimbEndAim: where the end bone of a limb chain should point. It pairs chain A, whose end bone is
// aimed, with chain B, whose last two bones form the tip it aims at (an arm and a finger of its
// hand). Init records, from the rest pose, the rest direction of A's end bone in its own frame;
// AimDirection returns the world aim direction: toward a point beyond B's tip by 0.85 of its last
// segment, or, without chain B, the rest direction carried along by the end bone's rotation.
//
// A value type; Init and AimDirection only read the profile and pose, so any thread may call them
// while nobody writes those. AimDirection allocates nothing.

#include <cstdint>

#include "app/avatar/RigProfileBase.h"
#include "app/pose/PoseHierarchy.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

struct LimbEndAim {
  int32_t EndBone = 0;
  int32_t TipInnerBone = 0;  // B's second-to-last bone (its only one for a one-bone B); -1 without B
  int32_t TipBone = 0;       // B's last bone; -1 without B
  engine::Vector3 RestDirection;  // unit, in the end bone's rest frame; zero for coincident bones

  // Fills all fields from the profile's slots of joint types chainA and chainB and its rest pose.
  // ArgumentMissingError for a missing slot; IndexError when chain A has fewer than three bones
  // between its chain start and end.
  void Init(const RigProfileBase& profile, int32_t chainA, int32_t chainB);
  engine::Vector3 AimDirection(const PoseHierarchy& pose) const;
  bool HasTip() const { return TipBone >= 0; }
  // The bone in the middle of the slot's chain (start to end) by rest arc length; the lower
  // position wins a tie. IndexError with fewer than three bones.
  static int32_t FindMidChainBone(const RigProfileBase& profile, const IJointSlot& slot);
};

}  // namespace appweave
