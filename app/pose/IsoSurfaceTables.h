#pragma once
// The lookup tables of the marching-cubes and marching-tetrahedra meshers (Lorensen and Cline
// 1987; the tetrahedral variant after Bloomenthal), in the usual corner and edge numbering:
// corners 0-3 around the bottom face (z = 0) from the origin, 4-7 above them; edges 0-3 the bottom
// ring, 4-7 the top ring, 8-11 the verticals. A case index has bit i set when corner i is inside
// (value <= the level).
//
// The edge flags are the published ones by definition (the edges whose corners differ). The
// triangle rows are derived once from the same rules the published tables follow: on a face with
// two inside corners on a diagonal the inside corners are kept apart (the choice a neighbour
// cube makes too, so the surface closes), the cut points on each face are joined into loops around
// the inside corners, and each loop is fanned into triangles whose right-hand normal points from
// inside to outside. Five triangles at most per cube, two per tetrahedron.

#include <array>

namespace appweave::iso_tables {

inline constexpr int kCornerOffsets[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                             {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
inline constexpr int kEdgeCorners[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                            {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
inline constexpr float kEdgeDirections[12][3] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0},
                                                 {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0},
                                                 {0, 0, 1}, {0, 0, 1}, {0, 0, 1},  {0, 0, 1}};
inline constexpr int kTetraEdgeCorners[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};

struct CubeTables {
  std::array<int, 256> caseEdgeFlags;
  std::array<std::array<int, 16>, 256> caseTriangles;  // edge triples, -1 ended
};

struct TetraTables {
  std::array<std::array<int, 4>, 6>
      cubeTetrahedra;  // corners, each tetrahedron positively oriented
  std::array<int, 16> tetraEdgeFlags;
  std::array<std::array<int, 7>, 16> tetraTriangles;
};

const CubeTables& Cube();
const TetraTables& Tetra();

}  // namespace appweave::iso_tables
