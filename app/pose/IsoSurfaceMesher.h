#pragma once
// Iso-surface meshers: turn a grid of float samples into a triangle mesh of the surface where the
// samples cross a level (a sample counts as inside when it is <= the level). CubeMesher is marching
// cubes, TetraMesher marching tetrahedra (six per cube); see IsoSurfaceTables.h for the tables.
//
// Vertices are in grid coordinates (cell index plus the interpolated offset along the cut edge);
// every triangle appends three new vertices (none shared) and three indices, in the mesher's
// winding order ({0, 1, 2}, reversed when the level is above 0). Outputs are appended to, never
// cleared. One mesher per thread.

#include <array>
#include <span>
#include <vector>

#include "app/pose/VoxelGrid.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class IsoSurfaceMesher {
 public:
  explicit IsoSurfaceMesher(float surface) : surface_(surface) {}
  virtual ~IsoSurfaceMesher() = default;

  float Surface() const { return surface_; }
  void SetSurface(float surface) { surface_ = surface; }
  const std::array<int, 3>& WindingOrder() const { return windingOrder_; }

  // Every cell of the grid (x outermost, z innermost); nothing when a dimension is below 2.
  void Generate(const VoxelGrid& voxels, std::vector<engine::Vector3>& vertices,
                std::vector<int>& indices);
  // The same over a flat list holding sample (x, y, z) at x + width * (y + height * z); a list
  // shorter than width * height * depth throws appweave::InvalidDataError.
  void Generate(std::span<const float> voxels, int width, int height, int depth,
                std::vector<engine::Vector3>& vertices, std::vector<int>& indices);
  // {2, 1, 0} when the level is above 0, else {0, 1, 2}.
  void UpdateWindingOrder() {
    windingOrder_ = surface_ > 0.0f ? std::array<int, 3>{2, 1, 0} : std::array<int, 3>{0, 1, 2};
  }
  // Where the level lies between a and b: (level - a) / (b - a); the level itself when a == b.
  float GetOffset(float a, float b) const {
    const float d = b - a;
    return d == 0.0f ? surface_ : (surface_ - a) / d;
  }
  // Meshes one cell with corner samples cube (corner i at (x, y, z) + the corner's offset).
  virtual void March(float x, float y, float z, const std::array<float, 8>& cube,
                     std::vector<engine::Vector3>& vertices, std::vector<int>& indices) = 0;

 protected:
  // Appends one triangle of the three points in winding order.
  void AppendTriangle(engine::Vector3 a, engine::Vector3 b, engine::Vector3 c,
                      std::vector<engine::Vector3>& vertices, std::vector<int>& indices) const;

 private:
  template <class Sample>
  void GenerateCells(int width, int height, int depth, Sample sample,
                     std::vector<engine::Vector3>& vertices, std::vector<int>& indices);

  float surface_;
  std::array<float, 8> cube_{};
  std::array<int, 3> windingOrder_{0, 1, 2};
};

class CubeMesher : public IsoSurfaceMesher {
 public:
  explicit CubeMesher(float surface) : IsoSurfaceMesher(surface) {}
  void March(float x, float y, float z, const std::array<float, 8>& cube,
             std::vector<engine::Vector3>& vertices, std::vector<int>& indices) override;

 private:
  std::array<engine::Vector3, 12> edgeVertices_{};
};

class TetraMesher : public IsoSurfaceMesher {
 public:
  explicit TetraMesher(float surface) : IsoSurfaceMesher(surface) {}
  void March(float x, float y, float z, const std::array<float, 8>& cube,
             std::vector<engine::Vector3>& vertices, std::vector<int>& indices) override;

 private:
  std::array<engine::Vector3, 6> edgeVertices_{};
  std::array<engine::Vector3, 8> cornerPositions_{};
  std::array<engine::Vector3, 4> tetraPositions_{};
  std::array<float, 4> tetraValues_{};
};

}  // namespace appweave
