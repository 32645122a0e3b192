#include "app/pose/IsoSurfaceMesher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "app/foundation/Errors.h"
#include "app/pose/VoxelGrid.h"

namespace appweave {
namespace {

using engine::Vector3;

// Signed distance to a sphere (negative inside) sampled on an n^3 grid.
VoxelGrid Sphere(int n, Vector3 centre, float radius) {
  VoxelGrid grid(n, n, n);
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y)
      for (int z = 0; z < n; ++z) {
        grid.Set(
            x, y, z,
            (Vector3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)) - centre)
                    .magnitude() -
                radius);
      }
  return grid;
}

struct MeshCheck {
  bool closed = true;  // every welded edge in exactly two triangles, once in each direction
  float area = 0.0f;
  float outward = 0.0f;  // sum of (normal . (centroid - centre)) over triangles
};

MeshCheck Check(const std::vector<Vector3>& vertices, const std::vector<int>& indices,
                Vector3 centre) {
  // Weld by position within 1e-4 grid units: neighbouring cells compute a shared cut point from
  // opposite ends of the edge, so the two copies differ by rounding.
  std::map<std::tuple<long, long, long>, std::vector<std::pair<Vector3, int>>> cells;
  int nextId = 0;
  auto id = [&](Vector3 p) {
    const long cx = std::lround(p.x * 1e3), cy = std::lround(p.y * 1e3),
               cz = std::lround(p.z * 1e3);
    for (long dx = -1; dx <= 1; ++dx)
      for (long dy = -1; dy <= 1; ++dy)
        for (long dz = -1; dz <= 1; ++dz) {
          const auto it = cells.find({cx + dx, cy + dy, cz + dz});
          if (it == cells.end()) continue;
          for (const auto& [q, known] : it->second) {
            if ((q - p).sqrMagnitude() < 1e-8f) return known;
          }
        }
    cells[{cx, cy, cz}].push_back({p, nextId});
    return nextId++;
  };
  std::map<std::pair<int, int>, int> directed;
  MeshCheck check;
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    const Vector3 a = vertices[static_cast<size_t>(indices[t])],
                  b = vertices[static_cast<size_t>(indices[t + 1])],
                  c = vertices[static_cast<size_t>(indices[t + 2])];
    const Vector3 n = Vector3::Cross(b - a, c - a);
    check.area += n.magnitude() * 0.5f;
    check.outward += Vector3::Dot(n, (a + b + c) / 3.0f - centre);
    const int ia = id(a), ib = id(b), ic = id(c);
    if (ia == ib || ib == ic || ia == ic)
      continue;  // a cut at a corner can give a degenerate triangle
    for (auto [p, q] : {std::pair{ia, ib}, std::pair{ib, ic}, std::pair{ic, ia}})
      ++directed[{p, q}];
  }
  for (const auto& [edge, count] : directed) {
    const auto back = directed.find({edge.second, edge.first});
    if (count != 1 || back == directed.end() || back->second != 1) check.closed = false;
  }
  return check;
}

TEST(IsoSurfaceMesherTest, ASphereMeshesClosedWithTheRightArea) {
  const Vector3 centre(15.5f, 15.2f, 15.7f);
  const float radius = 11.0f;
  const VoxelGrid grid = Sphere(32, centre, radius);
  const float exact = 4.0f * 3.14159265f * radius * radius;
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind == 0 ? "cubes" : "tetrahedra");
    std::unique_ptr<IsoSurfaceMesher> mesher;
    if (kind == 0)
      mesher = std::make_unique<CubeMesher>(0.0f);
    else
      mesher = std::make_unique<TetraMesher>(0.0f);
    std::vector<Vector3> vertices;
    std::vector<int> indices;
    mesher->Generate(grid, vertices, indices);
    ASSERT_FALSE(indices.empty());
    EXPECT_EQ(vertices.size(), indices.size());
    const MeshCheck check = Check(vertices, indices, centre);
    EXPECT_TRUE(check.closed);
    EXPECT_NEAR(check.area, exact, exact * 0.03f);
    EXPECT_GT(check.outward, 0.0f);  // normals point from inside (below the level) to outside
  }
}

TEST(IsoSurfaceMesherTest, ListLayoutWindingAndEmptyCases) {
  // The flat list holds (x, y, z) at x + w (y + h z); the same sphere gives the same surface.
  const VoxelGrid grid = Sphere(8, {3.5f, 3.5f, 3.5f}, 2.5f);
  std::vector<float> list(8 * 8 * 8);
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 8; ++y)
      for (int z = 0; z < 8; ++z) list[static_cast<size_t>(x + 8 * (y + 8 * z))] = grid.At(x, y, z);
  CubeMesher mesher(0.0f);
  std::vector<Vector3> fromGrid, fromList;
  std::vector<int> gridIndices, listIndices;
  mesher.Generate(grid, fromGrid, gridIndices);
  mesher.Generate(list, 8, 8, 8, fromList, listIndices);
  EXPECT_EQ(fromGrid.size(), fromList.size());
  EXPECT_THROW(
      mesher.Generate(std::span<const float>(list).first(100), 8, 8, 8, fromList, listIndices),
      InvalidDataError);

  // A level above 0 reverses the winding.
  CubeMesher raised(0.5f);
  std::vector<Vector3> v;
  std::vector<int> i;
  raised.Generate(grid, v, i);
  EXPECT_EQ(raised.WindingOrder(), (std::array<int, 3>{2, 1, 0}));
  ASSERT_GE(i.size(), 3u);
  EXPECT_EQ(i[0], 2);

  // A dimension of 1, or a cell entirely on one side, adds nothing.
  VoxelGrid flat(1, 8, 8);
  std::vector<Vector3> none;
  std::vector<int> noIndices;
  mesher.Generate(flat, none, noIndices);
  EXPECT_TRUE(none.empty());
  mesher.March(0, 0, 0, {1, 1, 1, 1, 1, 1, 1, 1}, none, noIndices);
  mesher.March(0, 0, 0, {-1, -1, -1, -1, -1, -1, -1, -1}, none, noIndices);
  EXPECT_TRUE(noIndices.empty());
  EXPECT_EQ(mesher.GetOffset(2.0f, 2.0f), 0.0f);  // the level itself when a == b
}

TEST(VoxelGridTest, ClampedInterpolatedReadsAndNormals) {
  VoxelGrid grid(3, 3, 3);
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y)
      for (int z = 0; z < 3; ++z) grid.Set(x, y, z, static_cast<float>(x + 10 * y + 100 * z));
  EXPECT_EQ(grid.GetVoxel(-3, 0, 0), grid.At(0, 0, 0));
  EXPECT_EQ(grid.GetVoxel(1.0f, 1.0f, 1.0f), grid.At(2, 2, 2));
  EXPECT_FLOAT_EQ(grid.GetVoxel(0.25f, 0.0f, 0.0f), 0.5f);
  EXPECT_THROW(grid.At(3, 0, 0), IndexError);
  const Vector3 n = grid.GetNormal(1, 1, 1);
  EXPECT_LT(n.z, 0.0f);  // flipped by default
  VoxelGrid constant(4, 4, 4);
  EXPECT_EQ(constant.GetNormal(1, 1, 1).sqrMagnitude(), 0.0f);
  EXPECT_EQ(constant.GetNormal(0.5f, 0.5f, 0.5f).sqrMagnitude(), 0.0f);
}

}  // namespace
}  // namespace appweave
