// `LimbTargetsB`: one frame's targets of the second-generation limb solver: the end pose of the
// trunk chain (TrunkEndPosition / TrunkEndRotation) and the four limb targets by slot (0, 1 the
// legs of joint types 1, 2; 2, 3 the arms of types 4, 5), in the working pose's model space. It is
// the first generation's target set, whose shape and rigid carry are the same; a new record is all
// zero, its rotations included. The body solver keeps one and refills it every frame. Value type.
#pragma once

#include <cstdint>

#include "app/solver_gen1/LimbTargetSet.h"

namespace appweave {

struct LimbTargetsB : LimbTargetSet {
  // Carries the selected targets rigidly with a bone whose global matrix went from fromGlobal to
  // toGlobal. carryFlags: 1 the trunk end, 2 slot 0, 4 slot 1, 8 slot 2, 16 slot 3.
  void MoveWith(int32_t carryFlags, const engine::Matrix4x4& fromGlobal, const engine::Matrix4x4& toGlobal) {
    ApplyBoneChange(carryFlags, fromGlobal, toGlobal);
  }
  LimbTargetsB Clone() const { return *this; }
  // Every target back to zero (the state of a new record).
  void Clear() { *this = LimbTargetsB{}; }
};

}  // namespace appweave
