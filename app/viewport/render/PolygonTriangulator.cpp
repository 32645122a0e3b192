#include "app/viewport/render/PolygonTriangulator.h"

#include <algorithm>
#include <cmath>

namespace appweave {

using engine::Vector2;

namespace PolygonMath {

float Cross2(Vector2 a, Vector2 b, Vector2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

float SignedArea(std::span<const Vector2> points) {
  const size_t n = points.size();
  float sum = 0.0f;
  for (size_t i = 0; i < n; ++i) {
    const Vector2 p = points[i];
    const Vector2 q = points[(i + 1) % n];
    sum += p.x * q.y - p.y * q.x;
  }
  return 0.5f * sum;
}

bool PointInTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
  return Cross2(a, b, p) >= 0.0f && Cross2(b, c, p) >= 0.0f && Cross2(c, a, p) >= 0.0f;
}

}  // namespace PolygonMath

namespace {

using PolygonMath::Cross2;

// Largest grid side: a million cells at most, however many reflex vertices there are.
constexpr std::int32_t kMaxGridSide = 1024;

bool StrictlyInside(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
  return Cross2(a, b, p) > 0.0f && Cross2(b, c, p) > 0.0f && Cross2(c, a, p) > 0.0f;
}

}  // namespace

void PolygonTriangulator::UpdateReflex(std::int32_t v) {
  // Collinear corners count as reflex: they may lie on an ear's edge.
  const Corner corner = CornerAt(v);
  reflex_[static_cast<size_t>(v)] = Cross2(corner.a, corner.b, corner.c) > 0.0f ? 0 : 1;
}

void PolygonTriangulator::CellOf(Vector2 p, std::int32_t& cx, std::int32_t& cy) const {
  const float limit = static_cast<float>(gridSide_ - 1);
  // Written so that non-finite coordinates land in cell 0 instead of converting undefined values.
  float fx = (p.x - gridMin_.x) * cellScale_.x;
  float fy = (p.y - gridMin_.y) * cellScale_.y;
  fx = fx >= 0.0f ? std::min(fx, limit) : 0.0f;
  fy = fy >= 0.0f ? std::min(fy, limit) : 0.0f;
  cx = static_cast<std::int32_t>(fx);
  cy = static_cast<std::int32_t>(fy);
}

void PolygonTriangulator::BuildGrid() {
  const size_t n = points_.size();
  std::int32_t reflexCount = 0;
  bool any = false;
  Vector2 lo, hi;
  for (size_t i = 0; i < n; ++i) {
    if (reflex_[i] != 0) ++reflexCount;
    const Vector2 p = points_[i];
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    lo = any ? Vector2(std::min(lo.x, p.x), std::min(lo.y, p.y)) : p;
    hi = any ? Vector2(std::max(hi.x, p.x), std::max(hi.y, p.y)) : p;
    any = true;
  }
  gridSide_ = std::clamp(static_cast<std::int32_t>(std::ceil(std::sqrt(static_cast<double>(reflexCount)))), 1,
                         kMaxGridSide);
  gridMin_ = lo;
  const float side = static_cast<float>(gridSide_);
  const auto scale = [side](float extent) { return extent > 0.0f && std::isfinite(extent) ? side / extent : 0.0f; };
  cellScale_ = Vector2(scale(hi.x - lo.x), scale(hi.y - lo.y));
  const size_t cells = static_cast<size_t>(gridSide_) * static_cast<size_t>(gridSide_);
  gridStart_.assign(cells + 1, 0);
  gridItems_.resize(static_cast<size_t>(reflexCount));
  std::int32_t cx = 0, cy = 0;
  const auto cellIndex = [&](size_t i) {
    CellOf(points_[i], cx, cy);
    return static_cast<size_t>(cy) * static_cast<size_t>(gridSide_) + static_cast<size_t>(cx);
  };
  // Counting sort by cell: sizes, prefix sums (start of each cell), a fill that advances each
  // start to its cell's end, then a shift back by one cell.
  for (size_t i = 0; i < n; ++i) {
    if (reflex_[i] != 0) ++gridStart_[cellIndex(i) + 1];
  }
  for (size_t c = 0; c < cells; ++c) gridStart_[c + 1] += gridStart_[c];
  for (size_t i = 0; i < n; ++i) {
    if (reflex_[i] != 0) gridItems_[static_cast<size_t>(gridStart_[cellIndex(i)]++)] = static_cast<std::int32_t>(i);
  }
  for (size_t c = cells; c > 0; --c) gridStart_[c] = gridStart_[c - 1];
  gridStart_[0] = 0;
}

PolygonTriangulator::Corner PolygonTriangulator::CornerAt(std::int32_t v) const {
  Corner corner;
  corner.before = prev_[static_cast<size_t>(v)];
  corner.after = next_[static_cast<size_t>(v)];
  corner.a = points_[static_cast<size_t>(corner.before)];
  corner.b = points_[static_cast<size_t>(v)];
  corner.c = points_[static_cast<size_t>(corner.after)];
  return corner;
}

bool PolygonTriangulator::IsEar(std::int32_t v) const {
  const Corner corner = CornerAt(v);
  const std::int32_t a = corner.before, c = corner.after;
  const Vector2 pa = corner.a, pv = corner.b, pc = corner.c;
  if (!(Cross2(pa, pv, pc) > 0.0f)) return false;
  std::int32_t x0, y0, x1, y1, x2, y2;
  CellOf(pa, x0, y0);
  CellOf(pv, x1, y1);
  CellOf(pc, x2, y2);
  const std::int32_t minX = std::min({x0, x1, x2}), maxX = std::max({x0, x1, x2});
  const std::int32_t minY = std::min({y0, y1, y2}), maxY = std::max({y0, y1, y2});
  for (std::int32_t y = minY; y <= maxY; ++y) {
    for (std::int32_t x = minX; x <= maxX; ++x) {
      const size_t cell = static_cast<size_t>(y) * static_cast<size_t>(gridSide_) + static_cast<size_t>(x);
      for (std::int32_t k = gridStart_[cell]; k < gridStart_[cell + 1]; ++k) {
        const std::int32_t r = gridItems_[static_cast<size_t>(k)];
        // Clipped vertices and reflex vertices turned convex can no longer block an ear.
        if (r == a || r == v || r == c || alive_[static_cast<size_t>(r)] == 0 || reflex_[static_cast<size_t>(r)] == 0) {
          continue;
        }
        if (PolygonMath::PointInTriangle(points_[static_cast<size_t>(r)], pa, pv, pc)) return false;
      }
    }
  }
  return true;
}

bool PolygonTriangulator::HasVertexStrictlyInside(std::int32_t v) const {
  const Corner corner = CornerAt(v);
  for (std::int32_t r = next_[static_cast<size_t>(corner.after)]; r != corner.before; r = next_[static_cast<size_t>(r)]) {
    if (StrictlyInside(points_[static_cast<size_t>(r)], corner.a, corner.b, corner.c)) return true;
  }
  return false;
}

void PolygonTriangulator::Clip(std::int32_t v, std::vector<std::int32_t>& out) {
  const std::int32_t a = prev_[static_cast<size_t>(v)];
  const std::int32_t c = next_[static_cast<size_t>(v)];
  out.push_back(a);
  out.push_back(v);
  out.push_back(c);
  alive_[static_cast<size_t>(v)] = 0;
  next_[static_cast<size_t>(a)] = c;
  prev_[static_cast<size_t>(c)] = a;
  UpdateReflex(a);
  UpdateReflex(c);
}

void PolygonTriangulator::Triangulate(std::span<const Vector2> points, std::vector<std::int32_t>& out) {
  out.clear();
  if (points.size() < 3) return;
  points_ = points;
  const auto n = static_cast<std::int32_t>(points.size());
  const size_t count = points.size();
  next_.resize(count);
  prev_.resize(count);
  alive_.assign(count, 1);
  reflex_.resize(count);
  // A clockwise outline is walked backwards, so the walk always runs counter-clockwise.
  const bool forward = !(PolygonMath::SignedArea(points) < 0.0f);
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t after = i + 1 == n ? 0 : i + 1;
    const std::int32_t before = i == 0 ? n - 1 : i - 1;
    next_[static_cast<size_t>(i)] = forward ? after : before;
    prev_[static_cast<size_t>(i)] = forward ? before : after;
  }
  for (std::int32_t i = 0; i < n; ++i) UpdateReflex(i);
  BuildGrid();
  out.reserve(static_cast<size_t>(n - 2) * 3);

  std::int32_t remaining = n;
  std::int32_t current = forward ? 0 : n - 1;
  std::int32_t misses = 0;
  while (remaining > 3) {
    if (IsEar(current)) {
      const std::int32_t after = next_[static_cast<size_t>(current)];
      Clip(current, out);
      --remaining;
      // On past the ear's neighbour: ears taken every other corner round the outline stay small,
      // where ears taken one after another fan out from one corner in long slivers (which the
      // rasteriser pays for row by row).
      current = next_[static_cast<size_t>(after)];
      misses = 0;
      continue;
    }
    current = next_[static_cast<size_t>(current)];
    if (++misses < remaining) continue;
    // A whole walk round without an ear: clip one vertex by the looser rule.
    std::int32_t chosen = -1;
    std::int32_t convex = -1;
    std::int32_t v = current;
    for (std::int32_t k = 0; k < remaining; ++k, v = next_[static_cast<size_t>(v)]) {
      const Corner corner = CornerAt(v);
      if (!(Cross2(corner.a, corner.b, corner.c) > 0.0f)) continue;
      if (convex < 0) convex = v;
      if (!HasVertexStrictlyInside(v)) {
        chosen = v;
        break;
      }
    }
    if (chosen < 0) chosen = convex >= 0 ? convex : current;
    const std::int32_t after = next_[static_cast<size_t>(chosen)];
    Clip(chosen, out);
    --remaining;
    current = after;
    misses = 0;
  }
  out.push_back(prev_[static_cast<size_t>(current)]);
  out.push_back(current);
  out.push_back(next_[static_cast<size_t>(current)]);
}

}  // namespace appweave
