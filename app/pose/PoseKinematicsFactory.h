#pragma once
// PoseKinematicsFactory: this library's implementation of the rig binding's pose-kinematics seam
// (app/avatar/seams/PoseKinematicsSeam.h): pose hierarchies and rig snapshots, joint slots, the
// field view's scalar grid and surface extractors. InstallPoseKinematics puts it in the seam; the
// application calls it once at start-up (tests too), before any avatar is built. Main thread.

#include <memory>

#include "app/avatar/seams/PoseKinematicsSeam.h"

namespace appweave {

class PoseKinematicsFactory : public IPoseKinematicsFactory {
 public:
  std::shared_ptr<IPoseHierarchy> CreatePoseHierarchy(const PoseHierarchyParts& parts) override;
  std::shared_ptr<IRigWorldPoseSnapshot> CreateRigWorldPoseSnapshot(
      const PoseHierarchyParts& parts, std::optional<std::array<bool, 2>> flags) override;
  std::shared_ptr<IJointSlot> CreateJointSlot() override;
  std::shared_ptr<IScalarGrid3D> CreateScalarGrid3D(int32_t nx, int32_t ny, int32_t nz) override;
  // kind 1: marching tetrahedra; any other kind: marching cubes.
  std::shared_ptr<ISurfaceExtractor> CreateSurfaceExtractor(int32_t kind, float level) override;
};

// Installs a PoseKinematicsFactory in PoseKinematicsSeam (replacing any earlier one).
void InstallPoseKinematics();

}  // namespace appweave
