// `PolygonTriangulator`: splits a polygon (a closed outline of 2D points, either winding) into
// triangles by ear clipping, for filling the tracking service's contours. Every polygon is
// clipped whatever its size: there is no fan fallback that would paint over a concave outline's
// notches. A candidate ear is tested against the vertices whose z-order key (x and y bits
// interleaved, over the outline's bounding box) lies within its triangle's box: the vertices are
// kept in a second list sorted by key, so a test walks only the keys near the ear and a simple
// outline costs about n log n. Only a reflex (or flat) vertex can block an ear of a simple polygon.
// The walk goes on past the last ear's neighbour, so outlines are cut into small ears every other
// corner rather than a fan of long slivers.
// When a whole walk round finds no ear (an outline that touches or crosses itself, or has repeated
// or collinear points), flat corners are clipped first (zero-area triangles), then neighbouring
// edges that cross are undone by clipping the corner between them, and only then one vertex is
// clipped without the test (the first convex one, else the one reached). The ear tests of one call
// are bounded by a multiple of n: an outline that uses them up (one that crosses itself all over)
// is finished by clipping corners in walk order, so any outline costs bounded time and is never
// refused. Each step removes a vertex, so n points end in n - 2 triangles.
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
  // Vertices visited by the ear tests of one call, per point of the outline, before the rest is
  // clipped in walk order.
  static constexpr std::int64_t kVisitsPerPoint = 256;

  // Replaces out with indices into points, three per triangle, each triangle counter-clockwise
  // (y up) for a simple outline. Fewer than 3 points give no triangles; n points give n - 2. The
  // outline is taken counter-clockwise; a clockwise one (negative signed area) is walked in reverse.
  void Triangulate(std::span<const engine::Vector2> points, std::vector<std::int32_t>& out);

  // Whether the last call ran out of ear tests and finished in walk order.
  bool LastCallFinishedInWalkOrder() const { return walkOrderFinish_; }
  // The vertices the last call's ear tests and rounds visited (its cost, in the bound's units).
  std::int64_t LastCallVisits() const { return visitsUsed_; }

 private:
  bool IsEar(std::int32_t vertex);
  bool Blocks(std::int32_t r, std::int32_t a, std::int32_t v, std::int32_t c) const;
  float TurnAt(std::int32_t vertex) const;
  // Emits before, vertex, after (swapped to counter-clockwise when ccw) and unlinks the vertex.
  void Clip(std::int32_t vertex, std::vector<std::int32_t>& out, bool ccw = false);
  // One round from start; each returns the vertex to go on from, or -1 when it changed nothing.
  std::int32_t ClipFlatCorners(std::int32_t start, std::vector<std::int32_t>& out);
  std::int32_t UndoLocalCrossings(std::int32_t start, std::vector<std::int32_t>& out);
  std::uint32_t KeyOf(engine::Vector2 p) const;
  void IndexByKey();

  // One vertex: its point, its z-order key, its neighbours on the walk and in key order (-1 past
  // either end of the key order). Kept together so that a step of the key walk reads one record.
  struct Node {
    engine::Vector2 point;
    std::uint32_t key = 0;
    std::int32_t prev = 0;
    std::int32_t next = 0;
    std::int32_t prevByKey = -1;
    std::int32_t nextByKey = -1;
  };
  engine::Vector2 P(std::int32_t v) const { return nodes_[static_cast<size_t>(v)].point; }
  std::uint32_t Key(std::int32_t v) const { return nodes_[static_cast<size_t>(v)].key; }
  std::int32_t& Prev(std::int32_t v) { return nodes_[static_cast<size_t>(v)].prev; }
  std::int32_t& Next(std::int32_t v) { return nodes_[static_cast<size_t>(v)].next; }
  std::int32_t& PrevByKey(std::int32_t v) { return nodes_[static_cast<size_t>(v)].prevByKey; }
  std::int32_t& NextByKey(std::int32_t v) { return nodes_[static_cast<size_t>(v)].nextByKey; }
  std::int32_t Prev(std::int32_t v) const { return nodes_[static_cast<size_t>(v)].prev; }
  std::int32_t Next(std::int32_t v) const { return nodes_[static_cast<size_t>(v)].next; }

  std::vector<Node> nodes_;
  std::vector<std::uint64_t> order_;  // key << 32 | vertex, sorted
  std::int32_t remaining_ = 0;
  std::int64_t visitsLeft_ = 0;
  std::int64_t visitsUsed_ = 0;
  bool walkOrderFinish_ = false;
  engine::Vector2 keyMin_;
  engine::Vector2 keyScale_;  // key units per unit in x and y
};

}  // namespace appweave
