/*
 * Derives the case tables of both meshers from the cube's geometry on first use and keeps them
 * from then on. For each of the 256 corner patterns, BuildCube joins the cut edges of every face
 * into oriented segments, chains these into closed loops and fans the loops into triangles.
 * BuildTetra splits the cube into six tetrahedra and works out the 16 inside patterns once, on a
 * reference tetrahedron; the rows fit all six because each is first given the same orientation.
 */
#include "app/pose/IsoSurfaceTables.h"

#include <map>
#include <set>
#include <vector>

#include "platform/engine/math/Vector3.h"

namespace appweave::iso_tables {

namespace {

using engine::Vector3;

Vector3 Corner(int c) {
  return {static_cast<float>(kCornerOffsets[c][0]), static_cast<float>(kCornerOffsets[c][1]),
          static_cast<float>(kCornerOffsets[c][2])};
}

// Returns -1 for two corners that no edge joins. The callers pass neighbours in a face's cyclic
// order, which always share an edge, so they use the result as an index unchecked.
int EdgeBetween(int a, int b) {
  for (int e = 0; e < 12; ++e) {
    if ((kEdgeCorners[e][0] == a && kEdgeCorners[e][1] == b) ||
        (kEdgeCorners[e][0] == b && kEdgeCorners[e][1] == a)) {
      return e;
    }
  }
  return -1;
}

// Serves only to decide orientation; the tables store edge numbers, and the mesher interpolates
// the real point.
Vector3 EdgeMiddle(int e) {
  return (Corner(kEdgeCorners[e][0]) + Corner(kEdgeCorners[e][1])) * 0.5f;
}

// The six faces, corners in cyclic order, with their outward normals.
struct Face {
  int corners[4];
  Vector3 normal;
};
const Face kFaces[6] = {{{0, 3, 2, 1}, {0, 0, -1}}, {{4, 5, 6, 7}, {0, 0, 1}},
                        {{0, 1, 5, 4}, {0, -1, 0}}, {{3, 7, 6, 2}, {0, 1, 0}},
                        {{0, 4, 7, 3}, {-1, 0, 0}}, {{1, 2, 6, 5}, {1, 0, 0}}};

CubeTables BuildCube() {
  CubeTables t{};
  for (int c = 0; c < 256; ++c) {
    auto inside = [c](int corner) { return ((c >> corner) & 1) != 0; };
    int flags = 0;
    for (int e = 0; e < 12; ++e) {
      // With only corner 0 inside, edges 0, 3 and 8 are cut, so the flags are 1 + 8 + 256 = 265.
      if (inside(kEdgeCorners[e][0]) != inside(kEdgeCorners[e][1])) flags |= 1 << e;
    }
    t.caseEdgeFlags[static_cast<size_t>(c)] = flags;

    // Segments on each face, oriented so that (end - start) x outward normal points to the inside.
    std::map<int, int> next;
    for (const Face& f : kFaces) {
      struct Segment {
        int a, b;
        Vector3 insideAt;
      };
      std::vector<Segment> segments;
      std::vector<int> cuts;
      Vector3 insideSum;
      int insideCount = 0;
      for (int k = 0; k < 4; ++k) {
        const int a = f.corners[k], b = f.corners[(k + 1) % 4];
        if (inside(a) != inside(b)) cuts.push_back(EdgeBetween(a, b));
        if (inside(a)) {
          insideSum += Corner(a);
          ++insideCount;
        }
      }
      // Going once round a face, the inside state flips an even number of times, so there are 0, 2
      // or 4 cuts. Two cuts mean one to three inside corners, so the division has a nonzero count.
      if (cuts.size() == 2) {
        segments.push_back({cuts[0], cuts[1], insideSum / static_cast<float>(insideCount)});
      } else if (cuts.size() == 4) {
        // Four cuts mean the inside corners are diagonal, and each gets its own segment. On face
        // {0, 3, 2, 1} with 0 and 2 inside, the edge pairs are (0, 3) and (2, 1).
        for (int k = 0; k < 4; ++k) {
          const int corner = f.corners[k];
          if (!inside(corner)) continue;
          segments.push_back({EdgeBetween(f.corners[(k + 3) % 4], corner),
                              EdgeBetween(corner, f.corners[(k + 1) % 4]), Corner(corner)});
        }
      }
      for (Segment s : segments) {
        const Vector3 middle = (EdgeMiddle(s.a) + EdgeMiddle(s.b)) * 0.5f;
        // For case 1 the bottom face first yields the segment 3 to 0; the dot product is -0.25, so
        // it is turned round and next[0] becomes 3.
        if (Vector3::Dot(Vector3::Cross(EdgeMiddle(s.b) - EdgeMiddle(s.a), f.normal),
                         s.insideAt - middle) < 0) {
          std::swap(s.a, s.b);
        }
        // A cut edge belongs to two faces, and the shared orientation makes it the start of a
        // segment on one and the end on the other. So each has one successor, and following them
        // returns to the start.
        next[s.a] = s.b;
      }
    }
    // Loops of cut points, each fanned into triangles.
    size_t out = 0;
    std::set<int> used;
    for (const auto& [start, unusedEnd] : next) {
      if (used.count(start)) continue;
      std::vector<int> loop;
      // Every end is also a key, so next[e] inserts nothing while the outer loop iterates over the
      // map. Case 1 gives the loop 0, 3, 8.
      for (int e = start; !used.count(e); e = next[e]) {
        used.insert(e);
        loop.push_back(e);
      }
      // A loop of n points gives n - 2 triangles that share loop[0]: five points give (0, 1, 2),
      // (0, 2, 3) and (0, 3, 4).
      for (size_t i = 1; i + 1 < loop.size(); ++i) {
        t.caseTriangles[static_cast<size_t>(c)][out++] = loop[0];
        t.caseTriangles[static_cast<size_t>(c)][out++] = loop[i];
        t.caseTriangles[static_cast<size_t>(c)][out++] = loop[i + 1];
      }
    }
    // The zeroed table would read as edge 0, so the unused tail must be overwritten with the end
    // mark.
    for (; out < 16; ++out) t.caseTriangles[static_cast<size_t>(c)][out] = -1;
  }
  return t;
}

TetraTables BuildTetra() {
  TetraTables t{};
  // Six tetrahedra around the diagonal from corner 0 to corner 6; every cube splits its faces
  // along the same diagonals as its neighbours, so the surface closes across cubes.
  const int around[6][4] = {{0, 5, 1, 6}, {0, 1, 2, 6}, {0, 2, 3, 6},
                            {0, 3, 7, 6}, {0, 7, 4, 6}, {0, 4, 5, 6}};
  for (size_t j = 0; j < 6; ++j) {
    std::array<int, 4> tet = {around[j][0], around[j][1], around[j][2], around[j][3]};
    const Vector3 o = Corner(tet[0]);
    const float volume =
        Vector3::Dot(Vector3::Cross(Corner(tet[1]) - o, Corner(tet[2]) - o), Corner(tet[3]) - o);
    // The triple product is six times the signed volume, and swapping two corners flips its sign.
    // Without a common orientation the reference rows would face the wrong way in some tetrahedra.
    if (volume < 0) std::swap(tet[1], tet[2]);
    t.cubeTetrahedra[j] = tet;
  }
  // Rows derived on a positively oriented reference tetrahedron.
  const Vector3 ref[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int c = 0; c < 16; ++c) {
    auto inside = [c](int corner) { return ((c >> corner) & 1) != 0; };
    int flags = 0;
    std::vector<int> cut;
    for (int e = 0; e < 6; ++e) {
      if (inside(kTetraEdgeCorners[e][0]) != inside(kTetraEdgeCorners[e][1])) {
        flags |= 1 << e;
        cut.push_back(e);
      }
    }
    t.tetraEdgeFlags[static_cast<size_t>(c)] = flags;
    for (auto& entry : t.tetraTriangles[static_cast<size_t>(c)]) entry = -1;
    // Cases 0 and 15 end here with an empty row; further on, one of the two centroid divisors
    // would be zero.
    if (cut.empty()) continue;
    Vector3 in, outSide;
    int inCount = 0;
    for (int k = 0; k < 4; ++k) {
      if (inside(k)) {
        in += ref[k];
        ++inCount;
      } else {
        outSide += ref[k];
      }
    }
    auto middle = [&](int e) {
      return (ref[kTetraEdgeCorners[e][0]] + ref[kTetraEdgeCorners[e][1]]) * 0.5f;
    };
    // From the inside corners' centroid toward the outside corners' (both sides have corners).
    const Vector3 outward =
        outSide / static_cast<float>(4 - inCount) - in / static_cast<float>(inCount);
    std::vector<std::array<int, 3>> triangles;
    if (cut.size() == 3) {
      triangles.push_back({cut[0], cut[1], cut[2]});
    } else if (cut.size() == 4) {
      // A quad: order the cut edges around it (consecutive ones share a corner), then split.
      std::vector<int> ring = {cut[0]};
      std::vector<bool> taken(4, false);
      taken[0] = true;
      // Each of the four cut edges shares a corner with two others and lies opposite the third, so
      // every pass finds a successor. With corners 0 and 1 inside, the ring is 1, 2, 3, 4.
      while (ring.size() < 4) {
        for (size_t i = 0; i < 4; ++i) {
          if (taken[i]) continue;
          const int* a = kTetraEdgeCorners[ring.back()];
          const int* b = kTetraEdgeCorners[cut[i]];
          if (a[0] == b[0] || a[0] == b[1] || a[1] == b[0] || a[1] == b[1]) {
            ring.push_back(cut[i]);
            taken[i] = true;
            break;
          }
        }
      }
      triangles.push_back({ring[0], ring[1], ring[2]});
      triangles.push_back({ring[0], ring[2], ring[3]});
    }
    size_t out = 0;
    for (auto tri : triangles) {
      const Vector3 n =
          Vector3::Cross(middle(tri[1]) - middle(tri[0]), middle(tri[2]) - middle(tri[0]));
      // Swapping the last two points reverses the normal, so every stored triangle faces from
      // inside to outside.
      if (Vector3::Dot(n, outward) < 0) std::swap(tri[1], tri[2]);
      for (int e : tri) t.tetraTriangles[static_cast<size_t>(c)][out++] = e;
    }
  }
  return t;
}

}  // namespace

// The first call builds the table, and concurrent first callers wait for it; later calls only read
// it.
const CubeTables& Cube() {
  static const CubeTables tables = BuildCube();
  return tables;
}

const TetraTables& Tetra() {
  static const TetraTables tables = BuildTetra();
  return tables;
}

}  // namespace appweave::iso_tables
