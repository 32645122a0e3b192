/*
 * Keeps scalar samples in one flat array and reads them back by cell index or by normalised
 * coordinates. The two layers build on each other: a trilinear read blends eight clamped cell
 * reads, each clamped read goes through the checked access, and derivatives and normals are
 * differences of such reads. Nothing is cached, so a changed sample shows in the next read.
 */
#include "app/pose/VoxelGrid.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/foundation/Errors.h"

namespace appweave {

using engine::Vector3;

VoxelGrid::VoxelGrid(int width, int height, int depth)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      depth_(std::max(depth, 0)),
      voxels_(
          static_cast<size_t>(width_) * static_cast<size_t>(height_) * static_cast<size_t>(depth_),
          0.0f) {}

size_t VoxelGrid::Offset(int x, int y, int z) const {
  if (x < 0 || x >= width_ || y < 0 || y >= height_ || z < 0 || z >= depth_) {
    throw IndexError("voxel (" + std::to_string(x) + ", " + std::to_string(y) + ", " +
                     std::to_string(z) + ") is outside the grid");
  }
  // z varies fastest: in a 4 x 3 x 2 grid, (1, 2, 1) lands at (1 * 3 + 2) * 2 + 1 = 11. Widening
  // before the products keeps large grids from overflowing int.
  return (static_cast<size_t>(x) * static_cast<size_t>(height_) + static_cast<size_t>(y)) *
             static_cast<size_t>(depth_) +
         static_cast<size_t>(z);
}

float VoxelGrid::At(int x, int y, int z) const { return voxels_[Offset(x, y, z)]; }
void VoxelGrid::Set(int x, int y, int z, float value) { voxels_[Offset(x, y, z)] = value; }

float VoxelGrid::GetVoxel(int x, int y, int z) const {
  return At(std::clamp(x, 0, width_ - 1), std::clamp(y, 0, height_ - 1),
            std::clamp(z, 0, depth_ - 1));
}

float VoxelGrid::GetVoxel(float u, float v, float w) const {
  const float x = u * static_cast<float>(width_ - 1);
  const float y = v * static_cast<float>(height_ - 1);
  const float z = w * static_cast<float>(depth_ - 1);
  // With width 5, u = 0.6 gives x = 2.4, so cell 2 and tx = 0.4. At u = 1 the cell is 4 and its
  // neighbour 5 clamps back to 4, which yields the last sample.
  const int xi = static_cast<int>(std::floor(x));
  const int yi = static_cast<int>(std::floor(y));
  const int zi = static_cast<int>(std::floor(z));
  const float tx = std::clamp(x - static_cast<float>(xi), 0.0f, 1.0f);
  const float ty = std::clamp(y - static_cast<float>(yi), 0.0f, 1.0f);
  const float tz = std::clamp(z - static_cast<float>(zi), 0.0f, 1.0f);
  const float near = BLerp(GetVoxel(xi, yi, zi), GetVoxel(xi + 1, yi, zi), GetVoxel(xi, yi + 1, zi),
                           GetVoxel(xi + 1, yi + 1, zi), tx, ty);
  const float far = BLerp(GetVoxel(xi, yi, zi + 1), GetVoxel(xi + 1, yi, zi + 1),
                          GetVoxel(xi, yi + 1, zi + 1), GetVoxel(xi + 1, yi + 1, zi + 1), tx, ty);
  return Lerp(near, far, tz);
}

Vector3 VoxelGrid::GetFirstDerivative(int x, int y, int z) const {
  return {(GetVoxel(x + 1, y, z) - GetVoxel(x - 1, y, z)) * 0.5f,
          (GetVoxel(x, y + 1, z) - GetVoxel(x, y - 1, z)) * 0.5f,
          (GetVoxel(x, y, z + 1) - GetVoxel(x, y, z - 1)) * 0.5f};
}

Vector3 VoxelGrid::GetFirstDerivative(float u, float v, float w) const {
  // The factor 200 is 1 / (2h). The slope is per unit of u, v or w, so an axis of n samples reads
  // n - 1 times its per-cell slope.
  constexpr float h = 0.0025f;
  return {(GetVoxel(u + h, v, w) - GetVoxel(u - h, v, w)) * 200.0f,
          (GetVoxel(u, v + h, w) - GetVoxel(u, v - h, w)) * 200.0f,
          (GetVoxel(u, v, w + h) - GetVoxel(u, v, w - h)) * 200.0f};
}

Vector3 VoxelGrid::GetNormal(int x, int y, int z) const {
  // The gradient points toward rising values, so with the default flip the normal points toward
  // falling ones.
  const Vector3 n = GetFirstDerivative(x, y, z).normalized();
  return flipNormals_ ? -n : n;
}

Vector3 VoxelGrid::GetNormal(float u, float v, float w) const {
  const Vector3 n = GetFirstDerivative(u, v, w).normalized();
  return flipNormals_ ? -n : n;
}

}  // namespace appweave
