// `PolygonTriangulator`: splits a polygon (a closed outline of 2D points, either winding) into
// triangles by ear clipping, for filling the tracking service's contours. Every polygon is
// clipped whatever its size: there is no fan fallback that would paint over a concave outline's
// notches. Ears are found by the convex-vertex test and a search of the reflex vertices in a
// uniform grid over the polygon (only a reflex vertex can lie in a candidate ear of a simple
// polygon), walking on past the last ear's neighbour, so typical outlines cost about one test per
// vertex and are cut into small ears every other corner rather than a fan of long slivers.
// When a whole walk round finds no ear (an outline that touches or crosses itself, or has repeated
// or collinear points) one vertex is clipped by a looser rule: the first convex vertex with no
// other vertex strictly inside its triangle, else the first convex vertex, else the vertex reached
// (a zero-area triangle). Each step removes a vertex, so n points end in n - 2 triangles.
// The scratch buffers are kept between calls (no allocation once warm). Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/engine/math/Vector2.h"

namespace appweave {

namespace PolygonMath {
// (b - a).x (c - a).y - (b - a).y (c - a).x: positive when a, b, c turn left (counter-clockwise
// with y up).
float Cross2(engine::Vector2 a, engine::Vector2 b, engine::Vector2 c);
// Half the sum of p[i].x p[i+1].y - p[i].y p[i+1].x, indices modulo n: positive for a
// counter-clockwise outline (y up).
float SignedArea(std::span<const engine::Vector2> points);
// p inside or on the edges of the counter-clockwise triangle a, b, c.
bool PointInTriangle(engine::Vector2 p, engine::Vector2 a, engine::Vector2 b, engine::Vector2 c);
}  // namespace PolygonMath

class PolygonTriangulator {
 public:
  // Replaces out with indices into points, three per triangle, each triangle counter-clockwise
  // (y up). Fewer than 3 points give no triangles; n points give n - 2. The outline is taken
  // counter-clockwise; a clockwise one (negative signed area) is walked in reverse.
  void Triangulate(std::span<const engine::Vector2> points, std::vector<std::int32_t>& out);

 private:
  // A vertex with its neighbours on the walk: their indices and the three points.
  struct Corner {
    std::int32_t before = 0;
    std::int32_t after = 0;
    engine::Vector2 a, b, c;
  };
  Corner CornerAt(std::int32_t vertex) const;
  bool IsEar(std::int32_t vertex) const;
  bool HasVertexStrictlyInside(std::int32_t vertex) const;
  void Clip(std::int32_t vertex, std::vector<std::int32_t>& out);
  void UpdateReflex(std::int32_t vertex);
  void BuildGrid();
  void CellOf(engine::Vector2 p, std::int32_t& cx, std::int32_t& cy) const;

  std::span<const engine::Vector2> points_;
  std::vector<std::int32_t> next_;
  std::vector<std::int32_t> prev_;
  std::vector<std::uint8_t> alive_;
  std::vector<std::uint8_t> reflex_;
  // Reflex vertices by grid cell (cell c holds gridItems_[gridStart_[c] .. gridStart_[c + 1])).
  std::vector<std::int32_t> gridStart_;
  std::vector<std::int32_t> gridItems_;
  std::int32_t gridSide_ = 1;
  engine::Vector2 gridMin_;
  engine::Vector2 cellScale_;  // cells per unit in x and y
};

}  // namespace appweave
