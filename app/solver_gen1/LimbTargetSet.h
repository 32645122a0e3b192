#pragma once
// LimbTargetSet: one frame's targets of the first-generation limb solver: the trunk chain's end pose
// and the four limb targets in slot order (LegA, LegB, ArmA, ArmB). A new set is all zero, its
// rotations included (not valid rotations until a step writes them). Value type; main thread.

#include <array>
#include <cstdint>

#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

struct LimbTargetSet {
  engine::Vector3 TrunkEndPosition;
  engine::Quaternion TrunkEndRotation{0.0f, 0.0f, 0.0f, 0.0f};
  std::array<engine::Vector3, 4> Positions{};
  std::array<engine::Quaternion, 4> Rotations{engine::Quaternion(0, 0, 0, 0), engine::Quaternion(0, 0, 0, 0),
                                              engine::Quaternion(0, 0, 0, 0), engine::Quaternion(0, 0, 0, 0)};

  // Moves the selected targets rigidly with a bone whose global matrix went from before to after.
  // flags: 1 the trunk end, 2 slot 0, 4 slot 1, 8 slot 2, 16 slot 3; other bits are ignored.
  void ApplyBoneChange(int32_t flags, const engine::Matrix4x4& before, const engine::Matrix4x4& after);
  LimbTargetSet Clone() const { return *this; }
};

}  // namespace appweave
