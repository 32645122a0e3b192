#pragma once
// LimbPlanePassA: a switchable correction of the incoming source pose. For each leg it checks
// whether the knee lies behind the plane through the hip, the other hip and the ankle, and if so
// moves the knee into that plane (upper segment length kept) and re-aims the leg's three bones. Off
// when created; the body solver runs it every frame but never switches it on.
//
// Written over the small profile view, so both solver generations can use it. Main thread.

#include <cstdint>

#include "app/pose/PoseHierarchy.h"
#include "app/solver_gen1/ChainProfileView.h"

namespace appweave {

class LimbPlanePassA {
 public:
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value) { enabled_ = value; }
  // The source profile (must outlive the pass).
  void SetProfile(const IChainProfileView* profile) { profile_ = profile; }
  const IChainProfileView* Profile() const { return profile_; }

  // When enabled: SolveSide for leg 1, then leg 2, on pose (changed in place).
  void Run(PoseHierarchy& pose) const;
  // side: 1 or 2. A leg slot needs three bones (hip, knee, ankle); the other leg's first bone is its
  // partner. A knee in front of or on the plane, or a degenerate plane, leaves the leg unchanged.
  void SolveSide(PoseHierarchy& pose, int32_t side) const;

 private:
  bool enabled_ = false;
  const IChainProfileView* profile_ = nullptr;
};

}  // namespace appweave
