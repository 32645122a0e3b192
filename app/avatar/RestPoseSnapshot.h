// `RestPoseSnapshot`: the rest pose of a SkeletonPose: the rigid (unit-scale) world matrix of the
// component's own transform and, per bone, its rigid world and local matrices when taken.
#pragma once

#include <utility>
#include <vector>

#include "platform/engine/math/Matrix4x4.h"

namespace appweave {

class SkeletonPose;

class RestPoseSnapshot {
 public:
  RestPoseSnapshot() = default;
  // Takes the component's current pose (its own transform's world matrix, then the bones').
  explicit RestPoseSnapshot(const SkeletonPose& pose);

  // A copy whose world matrices keep their rotation columns and have their translation
  // multiplied by factor (bottom-right element 1); rootWorld and the local matrices unchanged.
  RestPoseSnapshot Scaled(float factor) const;

  const engine::Matrix4x4& RootWorld() const { return rootWorld_; }
  const std::vector<engine::Matrix4x4>& WorldMatrices() const { return worldMatrices_; }
  const std::vector<engine::Matrix4x4>& LocalMatrices() const { return localMatrices_; }
  void SetLocalMatrices(std::vector<engine::Matrix4x4> matrices) { localMatrices_ = std::move(matrices); }

 private:
  engine::Matrix4x4 rootWorld_ = engine::Matrix4x4::identity;
  std::vector<engine::Matrix4x4> worldMatrices_;
  std::vector<engine::Matrix4x4> localMatrices_;
};

}  // namespace appweave
