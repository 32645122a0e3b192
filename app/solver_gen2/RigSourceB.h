// `RigSourceB`: what a second-generation rig is bound from: the rig's skeleton component, its rig
// component (the bone mapping) and its bone-name alias table, copied from the avatar's RigSource.
// Immutable after construction; the three parts belong to the avatar. Main thread only.
#pragma once

#include <memory>
#include <utility>

#include "app/avatar/RestPoseSolver.h"
#include "app/avatar/SkeletonPose.h"
#include "app/avatar/seams/BodySolverGen1Seam.h"
#include "app/avatar/seams/BodySolverGen2Seam.h"
#include "platform/engine/core/Ref.h"

namespace appweave {

class RigSourceB : public IRigSourceB {
 public:
  RigSourceB(engine::Ref<SkeletonPose> root, engine::Ref<RestPoseSolver> mapping,
             std::shared_ptr<IBoneNameAliasTable> aliasTable)
      : root_(std::move(root)), mapping_(std::move(mapping)), aliasTable_(std::move(aliasTable)) {}
  // From the avatar's components (either may be null): references that test as missing once the
  // component is destroyed.
  RigSourceB(SkeletonPose* root, RestPoseSolver* mapping, std::shared_ptr<IBoneNameAliasTable> aliasTable);

  const engine::Ref<SkeletonPose>& Root() const { return root_; }
  const engine::Ref<RestPoseSolver>& Mapping() const { return mapping_; }
  const std::shared_ptr<IBoneNameAliasTable>& AliasTable() const { return aliasTable_; }

 private:
  engine::Ref<SkeletonPose> root_;
  engine::Ref<RestPoseSolver> mapping_;
  std::shared_ptr<IBoneNameAliasTable> aliasTable_;
};

}  // namespace appweave
