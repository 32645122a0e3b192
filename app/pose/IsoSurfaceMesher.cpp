/*
 * Walks a sample grid cell by cell and appends triangles where the samples cross the level. The
 * two Generate overloads supply their own sample indexing to GenerateCells, which refreshes the
 * winding order, gathers eight corner samples per cell and hands them to the virtual March. March
 * packs the inside tests into a case index, looks up which edges are cut, interpolates a point on
 * each and emits the table's triangles through AppendTriangle. The scratch arrays are members
 * overwritten cell after cell, so two calls on one mesher must not overlap.
 */
#include "app/pose/IsoSurfaceMesher.h"

#include <string>

#include "app/foundation/Errors.h"
#include "app/pose/IsoSurfaceTables.h"

namespace appweave {

using engine::Vector3;
namespace tables = iso_tables;

template <class Sample>
void IsoSurfaceMesher::GenerateCells(int width, int height, int depth, Sample sample,
                                     std::vector<Vector3>& vertices, std::vector<int>& indices) {
  // SetSurface leaves the winding order alone, so it is brought up to date here before any
  // triangle is appended. Code that calls March directly has to do this itself.
  UpdateWindingOrder();
  if (width < 2 || height < 2 || depth < 2) return;
  // Each loop stops one short of its dimension because a cell also reads the samples at + 1: a 3 x
  // 3 x 3 grid has 8 cells.
  for (int x = 0; x < width - 1; ++x) {
    for (int y = 0; y < height - 1; ++y) {
      for (int z = 0; z < depth - 1; ++z) {
        for (int i = 0; i < 8; ++i) {
          cube_[static_cast<size_t>(i)] =
              sample(x + tables::kCornerOffsets[i][0], y + tables::kCornerOffsets[i][1],
                     z + tables::kCornerOffsets[i][2]);
        }
        March(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), cube_, vertices,
              indices);
      }
    }
  }
}

void IsoSurfaceMesher::Generate(const VoxelGrid& voxels, std::vector<Vector3>& vertices,
                                std::vector<int>& indices) {
  const std::span<const float> samples = voxels.Voxels();
  const auto h = static_cast<size_t>(voxels.Height());
  const auto d = static_cast<size_t>(voxels.Depth());
  GenerateCells(
      voxels.Width(), voxels.Height(), voxels.Depth(),
      [&](int x, int y, int z) {
        // Here z varies fastest: in a grid of 4 x 3 x 2, sample (1, 2, 1) is at (1 * 3 + 2) * 2 +
        // 1 = 11.
        return samples[(static_cast<size_t>(x) * h + static_cast<size_t>(y)) * d +
                       static_cast<size_t>(z)];
      },
      vertices, indices);
}

void IsoSurfaceMesher::Generate(std::span<const float> voxels, int width, int height, int depth,
                                std::vector<Vector3>& vertices, std::vector<int>& indices) {
  // A negative dimension counts as 0, since a direct cast to size_t would give a huge product.
  // GenerateCells then returns without output.
  const auto w = static_cast<size_t>(width < 0 ? 0 : width);
  const auto h = static_cast<size_t>(height < 0 ? 0 : height);
  const auto d = static_cast<size_t>(depth < 0 ? 0 : depth);
  if (voxels.size() < w * h * d) {
    throw InvalidDataError("voxel list holds " + std::to_string(voxels.size()) +
                           " samples, fewer than " + std::to_string(w * h * d));
  }
  GenerateCells(
      width, height, depth,
      [&](int x, int y, int z) {
        // Here x varies fastest: in a grid of 4 x 3 x 2, sample (1, 2, 1) is at 1 + 4 * (2 + 3 *
        // 1) = 21.
        return voxels[static_cast<size_t>(x) +
                      w * (static_cast<size_t>(y) + h * static_cast<size_t>(z))];
      },
      vertices, indices);
}

void IsoSurfaceMesher::AppendTriangle(Vector3 a, Vector3 b, Vector3 c,
                                      std::vector<Vector3>& vertices,
                                      std::vector<int>& indices) const {
  // Taken before the points are appended, so the indices refer to the three about to be added:
  // with 6 vertices present and order {2, 1, 0} they are 8, 7, 6.
  const int n = static_cast<int>(vertices.size());
  for (int k = 0; k < 3; ++k) indices.push_back(n + windingOrder_[static_cast<size_t>(k)]);
  vertices.push_back(a);
  vertices.push_back(b);
  vertices.push_back(c);
}

void CubeMesher::March(float x, float y, float z, const std::array<float, 8>& cube,
                       std::vector<Vector3>& vertices, std::vector<int>& indices) {
  const auto& t = tables::Cube();
  int index = 0;
  for (int i = 0; i < 8; ++i) {
    if (Surface() >= cube[static_cast<size_t>(i)]) index |= 1 << i;
  }
  const int flags = t.caseEdgeFlags[static_cast<size_t>(index)];
  // No edge is cut when all corners lie on the same side, cases 0 and 255.
  if (flags == 0) return;
  const Vector3 origin(x, y, z);
  for (int e = 0; e < 12; ++e) {
    if ((flags & (1 << e)) == 0) continue;
    const int c0 = tables::kEdgeCorners[e][0];
    const int c1 = tables::kEdgeCorners[e][1];
    // A cut edge has one end at or below the level and the other above it, so the values differ:
    // level 0 between -1 and 3 gives 0.25.
    const float o = GetOffset(cube[static_cast<size_t>(c0)], cube[static_cast<size_t>(c1)]);
    const auto& corner = tables::kCornerOffsets[c0];
    const auto& dir = tables::kEdgeDirections[e];
    // The direction runs from c0 to c1 with length 1, so the offset scales it directly. Edge 2
    // starts at corner (1, 1, 0) and runs along -x; offset 0.25 gives (0.75, 1, 0) within the
    // cell.
    edgeVertices_[static_cast<size_t>(e)] =
        origin +
        Vector3(static_cast<float>(corner[0]), static_cast<float>(corner[1]),
                static_cast<float>(corner[2])) +
        Vector3(dir[0], dir[1], dir[2]) * o;
  }
  const auto& row = t.caseTriangles[static_cast<size_t>(index)];
  // Slots of uncut edges still hold points from earlier cells, but a row names only edges flagged
  // for its case.
  for (size_t k = 0; k + 2 < row.size() && row[k] >= 0; k += 3) {
    AppendTriangle(edgeVertices_[static_cast<size_t>(row[k])],
                   edgeVertices_[static_cast<size_t>(row[k + 1])],
                   edgeVertices_[static_cast<size_t>(row[k + 2])], vertices, indices);
  }
}

void TetraMesher::March(float x, float y, float z, const std::array<float, 8>& cube,
                        std::vector<Vector3>& vertices, std::vector<int>& indices) {
  const auto& t = tables::Tetra();
  for (int i = 0; i < 8; ++i) {
    const auto& c = tables::kCornerOffsets[i];
    cornerPositions_[static_cast<size_t>(i)] = Vector3(
        x + static_cast<float>(c[0]), y + static_cast<float>(c[1]), z + static_cast<float>(c[2]));
  }
  for (const auto& tetra : t.cubeTetrahedra) {
    int index = 0;
    for (size_t k = 0; k < 4; ++k) {
      // Copied into local order 0 to 3, because the tetrahedron's edge and case tables number its
      // own corners, not the cube's.
      tetraPositions_[k] = cornerPositions_[static_cast<size_t>(tetra[k])];
      tetraValues_[k] = cube[static_cast<size_t>(tetra[k])];
      if (Surface() >= tetraValues_[k]) index |= 1 << k;
    }
    const int flags = t.tetraEdgeFlags[static_cast<size_t>(index)];
    if (flags == 0) continue;
    for (int e = 0; e < 6; ++e) {
      if ((flags & (1 << e)) == 0) continue;
      const auto c0 = static_cast<size_t>(tables::kTetraEdgeCorners[e][0]);
      const auto c1 = static_cast<size_t>(tables::kTetraEdgeCorners[e][1]);
      const float o = GetOffset(tetraValues_[c0], tetraValues_[c1]);
      edgeVertices_[static_cast<size_t>(e)] =
          tetraPositions_[c0] * (1.0f - o) + tetraPositions_[c1] * o;
    }
    const auto& row = t.tetraTriangles[static_cast<size_t>(index)];
    // A two-triangle row fills six of its seven entries, so either the bound or the -1 ends the
    // loop.
    for (size_t k = 0; k + 2 < row.size() && row[k] >= 0; k += 3) {
      AppendTriangle(edgeVertices_[static_cast<size_t>(row[k])],
                     edgeVertices_[static_cast<size_t>(row[k + 1])],
                     edgeVertices_[static_cast<size_t>(row[k + 2])], vertices, indices);
    }
  }
}

}  // namespace appweave
