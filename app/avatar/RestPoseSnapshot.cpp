/*
 * Copies a pose's matrices into its own storage, so bones that move later leave it unchanged, and
 * derives scaled copies.
 */
#include "app/avatar/RestPoseSnapshot.h"

#include "app/avatar/SkeletonPose.h"
#include "app/foundation/TransformUtil.h"

namespace appweave {

using engine::Matrix4x4;

RestPoseSnapshot::RestPoseSnapshot(const SkeletonPose& pose)
    : rootWorld_(TransformUtil::WorldTrsMatrix(pose.transform(), true)),
      worldMatrices_(pose.GetWorldMatrices()),
      localMatrices_(pose.GetLocalMatrices()) {}

RestPoseSnapshot RestPoseSnapshot::Scaled(float factor) const {
  RestPoseSnapshot copy(*this);
  for (Matrix4x4& m : copy.worldMatrices_) {
    // Column 3 holds the translation: factor 2 turns (1, 0, 3) into (2, 0, 6).
    m(0, 3) *= factor;
    m(1, 3) *= factor;
    m(2, 3) *= factor;
    m(3, 3) = 1.0f;
  }
  return copy;
}

}  // namespace appweave
