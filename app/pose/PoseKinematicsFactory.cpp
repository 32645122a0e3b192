/*
 * Builds the pose objects behind the seam's interfaces and adapts the voxel meshers to them. Poses
 * and snapshots are built from vectors and child tables copied out of the caller's parts, so those
 * parts need to live only for the call. Grids and extractors fit together: an extractor reads a
 * grid made here directly, and copies another implementation into a VoxelGrid before meshing it.
 */
#include "app/pose/PoseKinematicsFactory.h"

#include <string>

#include "app/foundation/Errors.h"
#include "app/pose/IsoSurfaceMesher.h"
#include "app/pose/JointSlot.h"
#include "app/pose/PoseHierarchy.h"
#include "app/pose/RigWorldPoseSnapshot.h"
#include "app/pose/VoxelGrid.h"

namespace appweave {

namespace {

// A deep copy, so later changes to the caller's child lists do not reach the object built from it.
std::shared_ptr<const PoseHierarchy::ChildTable> CopyChildren(
    std::span<const std::vector<int32_t>> children) {
  return std::make_shared<const PoseHierarchy::ChildTable>(children.begin(), children.end());
}

// The field view's grid: a VoxelGrid, whose storage order is the seam's (i * ny + j) * nz + k.
class ScalarGrid3D : public IScalarGrid3D {
 public:
  ScalarGrid3D(int32_t nx, int32_t ny, int32_t nz) : grid_(nx, ny, nz) {}
  std::array<int32_t, 3> Size() const override {
    return {grid_.Width(), grid_.Height(), grid_.Depth()};
  }
  void Set(int32_t i, int32_t j, int32_t k, float value) override { grid_.Set(i, j, k, value); }
  std::span<const float> Values() const override { return grid_.Voxels(); }
  const VoxelGrid& Grid() const { return grid_; }

 private:
  VoxelGrid grid_;
};

class SurfaceExtractor : public ISurfaceExtractor {
 public:
  explicit SurfaceExtractor(std::unique_ptr<IsoSurfaceMesher> mesher)
      : mesher_(std::move(mesher)) {}
  void Extract(const IScalarGrid3D& grid, std::vector<engine::Vector3>& vertices,
               std::vector<int32_t>& indices) override {
    // ScalarGrid3D exposes its VoxelGrid and the interface does not, so the cast decides whether
    // meshing can skip the copy.
    if (const auto* own = dynamic_cast<const ScalarGrid3D*>(&grid)) {
      mesher_->Generate(own->Grid(), vertices, indices);
      return;
    }
    // The other grid's values are taken in (i * ny + j) * nz + k order: in a 2 x 3 x 4 grid, cell
    // (1, 2, 3) is value (1 * 3 + 2) * 4 + 3 = 23.
    const auto size = grid.Size();
    VoxelGrid copy(size[0], size[1], size[2]);
    const auto values = grid.Values();
    // Keeps the copy below from reading past the end of values; surplus values are ignored.
    if (values.size() < copy.Voxels().size()) {
      throw InvalidDataError("scalar grid holds " + std::to_string(values.size()) +
                             " values, fewer than its size");
    }
    std::copy(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(copy.Voxels().size()),
              copy.Voxels().begin());
    mesher_->Generate(copy, vertices, indices);
  }

 private:
  std::unique_ptr<IsoSurfaceMesher> mesher_;
};

}  // namespace

std::shared_ptr<IPoseHierarchy> PoseKinematicsFactory::CreatePoseHierarchy(
    const PoseHierarchyParts& parts) {
  return std::make_shared<PoseHierarchy>(
      std::vector<int>(parts.parents.begin(), parts.parents.end()), CopyChildren(parts.children),
      std::vector<engine::Matrix4x4>(parts.locals.begin(), parts.locals.end()));
}

std::shared_ptr<IRigWorldPoseSnapshot> PoseKinematicsFactory::CreateRigWorldPoseSnapshot(
    const PoseHierarchyParts& parts, std::optional<std::array<bool, 2>> flags) {
  return std::make_shared<RigWorldPoseSnapshot>(
      std::vector<int>(parts.parents.begin(), parts.parents.end()), CopyChildren(parts.children),
      std::vector<engine::Matrix4x4>(parts.locals.begin(), parts.locals.end()), flags);
}

std::shared_ptr<IJointSlot> PoseKinematicsFactory::CreateJointSlot() {
  return std::make_shared<JointSlot>();
}

std::shared_ptr<IScalarGrid3D> PoseKinematicsFactory::CreateScalarGrid3D(int32_t nx, int32_t ny,
                                                                         int32_t nz) {
  return std::make_shared<ScalarGrid3D>(nx, ny, nz);
}

// The level goes to the mesher at construction and the extractor has no setter for it, so a
// different level takes a new extractor.
std::shared_ptr<ISurfaceExtractor> PoseKinematicsFactory::CreateSurfaceExtractor(int32_t kind,
                                                                                 float level) {
  if (kind == 1) return std::make_shared<SurfaceExtractor>(std::make_unique<TetraMesher>(level));
  return std::make_shared<SurfaceExtractor>(std::make_unique<CubeMesher>(level));
}

void InstallPoseKinematics() {
  PoseKinematicsSeam::Install(std::make_shared<PoseKinematicsFactory>());
}

}  // namespace appweave
