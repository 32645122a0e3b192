// `RigSource`: what a rig is bound from (SolverHost::BindRig): the avatar model's pose
// component, its rig component and the bone-name alias table built over the rig's bones.
// Immutable after construction; the three parts belong to the avatar. Main thread only.
#pragma once

#include <memory>
#include <utility>

#include "app/avatar/RestPoseSolver.h"
#include "app/avatar/SkeletonPose.h"
#include "app/avatar/seams/BodySolverGen1Seam.h"
#include "platform/engine/core/Ref.h"

namespace appweave {

class RigSource {
 public:
  RigSource(engine::Ref<SkeletonPose> pose, engine::Ref<RestPoseSolver> rig,
            std::shared_ptr<IBoneNameAliasTable> aliases)
      : pose_(std::move(pose)), rig_(std::move(rig)), aliases_(std::move(aliases)) {}

  const engine::Ref<SkeletonPose>& Pose() const { return pose_; }
  const engine::Ref<RestPoseSolver>& Rig() const { return rig_; }
  const std::shared_ptr<IBoneNameAliasTable>& Aliases() const { return aliases_; }

 private:
  engine::Ref<SkeletonPose> pose_;
  engine::Ref<RestPoseSolver> rig_;
  std::shared_ptr<IBoneNameAliasTable> aliases_;
};

}  // namespace appweave
