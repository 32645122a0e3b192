#pragma once
// VoxelGrid: a width x height x depth grid of float samples (sample (x, y, z) stored at
// (x * height + y) * depth + z) with clamped and interpolated reads, derivatives and normals in
// grid coordinates. The avatar overlay fills one from a signed field and meshes its zero level.

#include <span>
#include <vector>

#include "platform/engine/math/Vector3.h"

namespace appweave {

class VoxelGrid {
 public:
  // All samples 0; a negative size counts as 0.
  VoxelGrid(int width, int height, int depth);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Depth() const { return depth_; }
  bool FlipNormals() const { return flipNormals_; }
  void SetFlipNormals(bool flip) { flipNormals_ = flip; }
  std::span<const float> Voxels() const { return voxels_; }
  std::span<float> Voxels() { return voxels_; }

  // Checked access: an index outside the grid throws appweave::IndexError.
  float At(int x, int y, int z) const;
  void Set(int x, int y, int z, float value);
  // Each index clamped into the grid first.
  float GetVoxel(int x, int y, int z) const;
  // Trilinear read at normalised coordinates u, v, w in [0, 1] (clamped at the border).
  float GetVoxel(float u, float v, float w) const;
  // Central differences of clamped samples; of the interpolated read at +-0.0025, times 200.
  engine::Vector3 GetFirstDerivative(int x, int y, int z) const;
  engine::Vector3 GetFirstDerivative(float u, float v, float w) const;
  // The derivative normalised (zero below 1e-5), negated when FlipNormals (true when made).
  engine::Vector3 GetNormal(int x, int y, int z) const;
  engine::Vector3 GetNormal(float u, float v, float w) const;

  static float Lerp(float a, float b, float t) { return a + (b - a) * t; }
  static float BLerp(float s00, float s10, float s01, float s11, float tx, float ty) {
    return Lerp(Lerp(s00, s10, tx), Lerp(s01, s11, tx), ty);
  }

 private:
  size_t Offset(int x, int y, int z) const;

  int width_, height_, depth_;
  bool flipNormals_ = true;
  std::vector<float> voxels_;
};

}  // namespace appweave
