// `LimbPairAlignPassB`: corrects the two mirrored three-bone chains of joint types 1 and 2 in the
// incoming pose of the second-generation body solver. The chain's root A, the mirror chain's root B
// and the chain's end D span a plane; when the chain's middle joint lies behind it, the pass brings
// the middle joint back onto the plane at the upper bone's length, moves the chain's end along the
// root-to-end line to keep the lower bone's length (measured from the uncorrected middle joint),
// turns the two upper bones' y axes back along the corrected chain, and writes the three locals.
// A chain it cannot correct (the middle joint on or in front of the plane, the three points in a
// line, the end on the root, no end point at the lower length) is left untouched.
//
// Off after construction; the body solver creates it with its source profile and never switches it
// on. Main thread, before the parallel limb pass.
#pragma once

#include <cstdint>

#include "app/solver_gen2/seams/IkHelpersSeam.h"

namespace appweave {

class LimbPairAlignPassB final : public ILimbPairAlignPassB {
 public:
  bool Enabled() const override { return enabled_; }
  void SetEnabled(bool value) override { enabled_ = value; }
  // The profile whose bone indexing the incoming pose uses; it must outlive the pass.
  void SetProfile(const RigProfileBaseB& profile) override { profile_ = &profile; }
  void SetSourceProfile(const RigProfileBaseB& profile) { SetProfile(profile); }
  // Enabled: AlignLimb for type 1, then type 2, then remembers pose. Disabled: nothing at all.
  void Run(PoseHierarchy& pose) override;
  // One chain (joint type 1 or 2). Throws ArgumentMissingError without a profile or slot, and
  // IndexError when the slot has fewer than three bones or the mirror slot none.
  void AlignLimb(PoseHierarchy& pose, int32_t jointType);

  const PoseHierarchy* LastPose() const { return lastPose_; }

 private:
  bool enabled_ = false;
  const RigProfileBaseB* profile_ = nullptr;
  const PoseHierarchy* lastPose_ = nullptr;
};

}  // namespace appweave
