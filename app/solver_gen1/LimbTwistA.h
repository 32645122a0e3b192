#pragma once
// LimbTwistA: turns one main limb about its own axis late in the frame. The chain's start bone (hip
// or shoulder) turns by TwistAngle degrees about the line from the chain start to the chain end; the
// end bone (ankle or wrist) then keeps its previous world rotation (EndFollow 0), turns with the
// chain (1), or lands between. The body solver copies both values from the limb's solver data
// whenever data is applied and runs Apply for every limb after the limb passes. Main thread.

#include <cstdint>
#include <memory>

#include "app/avatar/RigProfilePlain.h"
#include "app/pose/PoseHierarchy.h"
#include "app/pose/SolverDataLimbParts.h"

namespace appweave {

struct TwistSettingsA {
  float TwistAngle = 0.0f;  // degrees; magnitudes below 0.0001 mean none
  float EndFollow = 0.0f;   // Slerp parameter of the end bone's rotation (clamped by Slerp)

  void CopyFrom(const SolverDataCRange& range) {
    TwistAngle = range.ValueA;
    EndFollow = range.ValueB;
  }
};

class LimbTwistA {
 public:
  explicit LimbTwistA(int32_t limbType) : limbType_(limbType) {}

  // Binds to the profile's slot of the limb type; usable when it has bones and both chain indices.
  // Returns true.
  bool Bind(RigProfilePlain& profile);
  void CopyTwistFrom(const SolverDataCRange& range) { twist_.CopyFrom(range); }
  // Applies the twist to the working pose (target profile's indexing) and recomputes the changed
  // subtrees. A start and end at one point give no axis: nothing turns.
  void Apply(PoseHierarchy& working) const;

  int32_t LimbType() const { return limbType_; }
  TwistSettingsA& Twist() { return twist_; }
  bool Usable() const { return usable_; }
  void SetUsable(bool value) { usable_ = value; }

 private:
  int32_t limbType_;
  TwistSettingsA twist_;
  RigProfilePlain* profile_ = nullptr;
  std::shared_ptr<IJointSlot> slot_;
  int32_t chainStartIndex_ = -1;
  int32_t chainEndIndex_ = -1;
  bool usable_ = false;
};

}  // namespace appweave
