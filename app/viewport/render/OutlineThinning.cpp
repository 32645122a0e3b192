#include "app/viewport/render/OutlineThinning.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace appweave {

namespace {

using engine::Vector2;

bool Finite(Vector2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

std::span<const OutlineThinning::Segment> OutlineThinning::Thin(std::span<const Vector2> points, float tolerance) {
  segments_.clear();
  const std::size_t n = points.size();
  if (n < 2 || !(tolerance > 0.0f)) return segments_;
  const double tol = tolerance;
  // Positions 0 .. n walk the closed outline: position n is point 0 again (the closing edge).
  const auto at = [&](std::size_t k) { return points[k == n ? 0 : k]; };
  std::size_t s = 0;
  while (s <= n && !Finite(at(s))) ++s;
  while (s < n) {
    // The run from anchor s. Directions are angles (radians) from ref, the direction of the run's
    // first point farther than the tolerance; [lo, hi] holds those admitted by every point so far.
    const Vector2 a = at(s);
    bool hasLine = false, broken = false;
    double refX = 0.0, refY = 0.0, lo = 0.0, hi = 0.0;
    std::size_t j = s + 1;
    for (; j <= n; ++j) {
      const Vector2 p = at(j);
      if (!Finite(p)) {
        broken = true;
        break;
      }
      const double dx = static_cast<double>(p.x) - a.x, dy = static_cast<double>(p.y) - a.y;
      const double length = std::sqrt(dx * dx + dy * dy);
      // A point this near the anchor lies within the tolerance of every line through it.
      if (!(length > tol)) continue;
      const double alpha = std::asin(tol / length);
      if (!hasLine) {
        hasLine = true;
        refX = dx / length, refY = dy / length;
        lo = -alpha, hi = alpha;
        continue;
      }
      const double phi = std::atan2(refX * dy - refY * dx, refX * dx + refY * dy);
      // The line through the anchor and p, as each of its two directions (and phi's turn past
      // pi): [lo, hi] lies within a quarter turn of 0, so the copy overlapping it most is kept.
      double bestLo = 0.0, bestHi = -1.0;
      for (const double c : {phi - std::numbers::pi, phi, phi + std::numbers::pi}) {
        const double l = std::max(lo, c - alpha), h = std::min(hi, c + alpha);
        if (h - l > bestHi - bestLo) bestLo = l, bestHi = h;
      }
      if (bestHi < bestLo) break;
      lo = bestLo, hi = bestHi;
    }
    EmitRun(points, s, j - 1, hasLine, refX, refY, lo, hi);
    if (broken) {
      s = j + 1;
      while (s <= n && !Finite(at(s))) ++s;
    } else if (j > n) {
      break;
    } else {
      // Point j did not fit: the next run starts at the last point that did (j - 1 > s, as the
      // run's first point past the tolerance always fits).
      s = j - 1;
    }
  }
  return segments_;
}

void OutlineThinning::EmitRun(std::span<const Vector2> points, std::size_t first, std::size_t last, bool hasLine,
                              double refX, double refY, double lo, double hi) {
  if (last <= first) return;
  const std::size_t n = points.size();
  const auto at = [&](std::size_t k) { return points[k == n ? 0 : k]; };
  const Vector2 a = at(first);
  double ux = 0.0, uy = 0.0;
  if (hasLine) {
    const double mid = 0.5 * (lo + hi);
    ux = refX * std::cos(mid) - refY * std::sin(mid);
    uy = refX * std::sin(mid) + refY * std::cos(mid);
  } else {
    // Every point lies within the tolerance of the anchor: along the farthest one.
    double farthest = 0.0;
    for (std::size_t k = first + 1; k <= last; ++k) {
      const double dx = static_cast<double>(at(k).x) - a.x, dy = static_cast<double>(at(k).y) - a.y;
      const double length = std::sqrt(dx * dx + dy * dy);
      if (length > farthest) farthest = length, ux = dx / length, uy = dy / length;
    }
    if (!(farthest > 0.0)) return;
  }
  // The segment spans every point's projection onto the line (the anchor's is 0).
  double tMin = 0.0, tMax = 0.0;
  for (std::size_t k = first + 1; k <= last; ++k) {
    const double t = (static_cast<double>(at(k).x) - a.x) * ux + (static_cast<double>(at(k).y) - a.y) * uy;
    tMin = std::min(tMin, t), tMax = std::max(tMax, t);
  }
  if (!(tMax > tMin)) return;
  // From the end the outline leaves first to the other, so the segments keep the outline's order.
  const double net = (static_cast<double>(at(last).x) - a.x) * ux + (static_cast<double>(at(last).y) - a.y) * uy;
  if (net < 0.0) std::swap(tMin, tMax);
  segments_.push_back({Vector2(static_cast<float>(a.x + ux * tMin), static_cast<float>(a.y + uy * tMin)),
                       Vector2(static_cast<float>(a.x + ux * tMax), static_cast<float>(a.y + uy * tMax))});
}

}  // namespace appweave
