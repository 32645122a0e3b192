// `FieldSurfaceView`: samples a scalar field on a regular grid over a box (padded by 0.1 on every
// side), extracts the surface where the field is zero (the pose kinematics library's extractors)
// and shows it as a mesh on a child object. Init once, then Build as often as wanted; every build
// replaces the mesh. Resolutions below 2 are not supported. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/avatar/seams/PoseKinematicsSeam.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Bounds.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/MeshFilter.h"
#include "platform/engine/render/MeshRenderer.h"

namespace appweave {

class FieldSurfaceView : public engine::MonoBehaviour {
 public:
  static constexpr float kMargin = 0.1f;

  FieldSurfaceView() = default;
  FieldSurfaceView(const FieldSurfaceView&) = delete;
  ~FieldSurfaceView() override = default;

  engine::Ref<engine::Material> surfaceMaterial;
  int32_t extractorKind = 0;  // 1: the slab extractor; anything else: the cube extractor
  int32_t resolutionX = 32;
  int32_t resolutionY = 32;
  int32_t resolutionZ = 32;

  // The extractor, the grid, the child object with its renderer and filter, a 32-bit mesh and a
  // copy of surfaceMaterial in colour.
  void Init(engine::Color colour);
  // Samples field (stored with its sign flipped) over the padded box, i outermost and k
  // innermost, extracts the level-0 surface and shows it (normals recomputed). Build before Init
  // or without a field throws InvalidOperationError / ArgumentMissingError.
  engine::Ref<engine::GameObject> Build(const IPointField* field, const engine::Bounds& bounds);
  // Replaces the mesh: vertices, triangles (sub-mesh 0), the normals or recomputed ones, bounds.
  engine::Ref<engine::GameObject> SetMesh(const std::vector<engine::Vector3>& vertices,
                                          const std::vector<engine::Vector3>& normals,
                                          const std::vector<int32_t>& indices);
  engine::Ref<engine::GameObject> GetSurfaceObject() const;

  const std::shared_ptr<IScalarGrid3D>& grid() const { return grid_; }
  const engine::Ref<engine::Mesh>& mesh() const { return mesh_; }

 private:
  std::shared_ptr<IScalarGrid3D> grid_;
  std::shared_ptr<ISurfaceExtractor> extractor_;
  engine::Ref<engine::Mesh> mesh_;
  engine::Ref<engine::MeshFilter> meshFilter_;
  engine::Ref<engine::MeshRenderer> meshRenderer_;
};

}  // namespace appweave
