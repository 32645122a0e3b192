/*
 * Moves the flagged targets rigidly with a bone, applying the change from its old to its new
 * global matrix to each position and rotation.
 */
#include "app/solver_gen1/LimbTargetSet.h"

#include "app/foundation/MatrixUtil.h"

namespace appweave {

void LimbTargetSet::ApplyBoneChange(int32_t flags, const engine::Matrix4x4& before, const engine::Matrix4x4& after) {
  if (flags == 0) return;
  const engine::Matrix4x4 D = after * before.inverse();
  const engine::Quaternion rD = MatrixUtil::ExtractRotation(D);
  if (flags & 1) {
    TrunkEndPosition = D.MultiplyPoint3x4(TrunkEndPosition);
    TrunkEndRotation = rD * TrunkEndRotation;
  }
  for (size_t slot = 0; slot < 4; ++slot) {
    // 2 << slot runs 2, 4, 8, 16, so flags 25 select slots 2 and 3.
    if (!(flags & (2 << slot))) continue;
    Positions[slot] = D.MultiplyPoint3x4(Positions[slot]);
    Rotations[slot] = rD * Rotations[slot];
  }
}

}  // namespace appweave
