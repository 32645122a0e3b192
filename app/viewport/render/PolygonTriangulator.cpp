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

// Key units per axis: 16 bits each, interleaved into 32.
constexpr float kKeySide = 65535.0f;

// The low 16 bits of v moved to the even bit positions.
std::uint32_t SpreadBits(std::uint32_t v) {
  v &= 0xFFFFu;
  v = (v | (v << 8)) & 0x00FF00FFu;
  v = (v | (v << 4)) & 0x0F0F0F0Fu;
  v = (v | (v << 2)) & 0x33333333u;
  v = (v | (v << 1)) & 0x55555555u;
  return v;
}

bool SamePoint(Vector2 p, Vector2 q) { return p.x == q.x && p.y == q.y; }

bool OppositeSides(float d1, float d2) { return (d1 > 0.0f && d2 < 0.0f) || (d1 < 0.0f && d2 > 0.0f); }

// Segments p1-q1 and p2-q2 cross at a point inside both (touching does not count).
bool SegmentsCross(Vector2 p1, Vector2 q1, Vector2 p2, Vector2 q2) {
  return OppositeSides(Cross2(p1, q1, p2), Cross2(p1, q1, q2)) && OppositeSides(Cross2(p2, q2, p1), Cross2(p2, q2, q1));
}

}  // namespace

std::uint32_t PolygonTriangulator::KeyOf(Vector2 p) const {
  // Written so that non-finite coordinates land at key 0 instead of converting undefined values;
  // the clamping keeps the key monotonic in x and in y, which the box search relies on.
  float fx = (p.x - keyMin_.x) * keyScale_.x;
  float fy = (p.y - keyMin_.y) * keyScale_.y;
  fx = fx >= 0.0f ? std::min(fx, kKeySide) : 0.0f;
  fy = fy >= 0.0f ? std::min(fy, kKeySide) : 0.0f;
  return SpreadBits(static_cast<std::uint32_t>(fx)) | (SpreadBits(static_cast<std::uint32_t>(fy)) << 1);
}

void PolygonTriangulator::IndexByKey() {
  const size_t n = nodes_.size();
  bool any = false;
  Vector2 lo, hi;
  for (const Node& node : nodes_) {
    const Vector2 p = node.point;
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    lo = any ? Vector2(std::min(lo.x, p.x), std::min(lo.y, p.y)) : p;
    hi = any ? Vector2(std::max(hi.x, p.x), std::max(hi.y, p.y)) : p;
    any = true;
  }
  keyMin_ = lo;
  const auto scale = [](float extent) {
    return extent > 0.0f && std::isfinite(extent) ? kKeySide / extent : 0.0f;
  };
  keyScale_ = Vector2(scale(hi.x - lo.x), scale(hi.y - lo.y));
  order_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    nodes_[i].key = KeyOf(nodes_[i].point);
    order_[i] = (static_cast<std::uint64_t>(nodes_[i].key) << 32) | static_cast<std::uint64_t>(i);
  }
  std::sort(order_.begin(), order_.end());
  for (size_t k = 0; k < n; ++k) {
    Node& node = nodes_[static_cast<size_t>(order_[k] & 0xFFFFFFFFu)];
    node.prevByKey = k == 0 ? -1 : static_cast<std::int32_t>(order_[k - 1] & 0xFFFFFFFFu);
    node.nextByKey = k + 1 == n ? -1 : static_cast<std::int32_t>(order_[k + 1] & 0xFFFFFFFFu);
  }
}

float PolygonTriangulator::TurnAt(std::int32_t v) const {
  return Cross2(P(Prev(v)), P(v), P(Next(v)));
}

bool PolygonTriangulator::Blocks(std::int32_t r, std::int32_t a, std::int32_t v, std::int32_t c) const {
  if (r == a || r == v || r == c) return false;
  const Vector2 pr = P(r);
  const Vector2 pa = P(a);
  const Vector2 pc = P(c);
  // A repeat of the ear's own end corner lies on it without cutting into it.
  if (SamePoint(pr, pa) || SamePoint(pr, pc)) return false;
  if (!PolygonMath::PointInTriangle(pr, pa, P(v), pc)) return false;
  // Collinear corners count as reflex: they may lie on an ear's edge.
  return !(TurnAt(r) > 0.0f);
}

bool PolygonTriangulator::IsEar(std::int32_t v) {
  --visitsLeft_;
  const std::int32_t a = Prev(v);
  const std::int32_t c = Next(v);
  const Vector2 pa = P(a);
  const Vector2 pv = P(v);
  const Vector2 pc = P(c);
  if (!(Cross2(pa, pv, pc) > 0.0f)) return false;
  // Every point inside the triangle's box has a key between the box corners' keys.
  const std::uint32_t lo = KeyOf(Vector2(std::min({pa.x, pv.x, pc.x}), std::min({pa.y, pv.y, pc.y})));
  const std::uint32_t hi = KeyOf(Vector2(std::max({pa.x, pv.x, pc.x}), std::max({pa.y, pv.y, pc.y})));
  for (std::int32_t r = NextByKey(v); r >= 0 && Key(r) <= hi;
       r = NextByKey(r)) {
    --visitsLeft_;
    if (Blocks(r, a, v, c)) return false;
  }
  for (std::int32_t r = PrevByKey(v); r >= 0 && Key(r) >= lo;
       r = PrevByKey(r)) {
    --visitsLeft_;
    if (Blocks(r, a, v, c)) return false;
  }
  return true;
}

void PolygonTriangulator::Clip(std::int32_t v, std::vector<std::int32_t>& out, bool ccw) {
  const std::int32_t a = Prev(v);
  const std::int32_t c = Next(v);
  const bool swap = ccw && TurnAt(v) < 0.0f;
  out.push_back(a);
  out.push_back(swap ? c : v);
  out.push_back(swap ? v : c);
  Next(a) = c;
  Prev(c) = a;
  const std::int32_t before = PrevByKey(v);
  const std::int32_t after = NextByKey(v);
  if (before >= 0) NextByKey(before) = after;
  if (after >= 0) PrevByKey(after) = before;
  --remaining_;
}

std::int32_t PolygonTriangulator::ClipFlatCorners(std::int32_t start, std::vector<std::int32_t>& out) {
  const std::int32_t steps = remaining_;
  visitsLeft_ -= steps;
  bool any = false;
  std::int32_t v = start;
  for (std::int32_t k = 0; k < steps && remaining_ > 3; ++k) {
    const std::int32_t after = Next(v);
    const float turn = TurnAt(v);
    // Neither left nor right: collinear, repeated or not a number.
    if (!(turn > 0.0f) && !(turn < 0.0f)) {
      Clip(v, out);
      any = true;
    }
    v = after;
  }
  return any ? v : -1;
}

std::int32_t PolygonTriangulator::UndoLocalCrossings(std::int32_t start, std::vector<std::int32_t>& out) {
  const std::int32_t steps = remaining_;
  visitsLeft_ -= steps;
  bool any = false;
  std::int32_t p = start;
  for (std::int32_t k = 0; k < steps && remaining_ > 3; ++k) {
    const std::int32_t a = Prev(p);
    const std::int32_t q = Next(p);
    const std::int32_t b = Next(q);
    // Edges a-p and q-b cross: the small loop p, q is cut off with the corner at p, which leaves
    // a-q and q-b meeting at q.
    if (SegmentsCross(P(a), P(p), P(q),
                      P(b))) {
      Clip(p, out, true);
      any = true;
    }
    p = q;
  }
  return any ? p : -1;
}

void PolygonTriangulator::Triangulate(std::span<const Vector2> points, std::vector<std::int32_t>& out) {
  out.clear();
  walkOrderFinish_ = false;
  visitsUsed_ = 0;
  if (points.size() < 3) return;
  const auto n = static_cast<std::int32_t>(points.size());
  nodes_.resize(points.size());
  // A clockwise outline is walked backwards, so the walk always runs counter-clockwise.
  const bool forward = !(PolygonMath::SignedArea(points) < 0.0f);
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t after = i + 1 == n ? 0 : i + 1;
    const std::int32_t before = i == 0 ? n - 1 : i - 1;
    Node& node = nodes_[static_cast<size_t>(i)];
    node.point = points[static_cast<size_t>(i)];
    node.next = forward ? after : before;
    node.prev = forward ? before : after;
  }
  IndexByKey();
  out.reserve(static_cast<size_t>(n - 2) * 3);
  remaining_ = n;
  visitsLeft_ = kVisitsPerPoint * static_cast<std::int64_t>(n);

  std::int32_t current = forward ? 0 : n - 1;
  std::int32_t stop = current;
  int stage = 0;  // what the next round without an ear tries: 0 flat corners, 1 crossings, 2 a forced clip
  while (remaining_ > 3) {
    if (visitsLeft_ <= 0) {
      walkOrderFinish_ = true;
      while (remaining_ > 3) {
        const std::int32_t after = Next(current);
        Clip(current, out);
        current = after;
      }
      break;
    }
    if (IsEar(current)) {
      const std::int32_t after = Next(current);
      Clip(current, out);
      // On past the ear's neighbour: ears taken every other corner round the outline stay small,
      // where ears taken one after another fan out from one corner in long slivers (which the
      // rasteriser pays for row by row).
      current = Next(after);
      stop = current;
      stage = 0;
      continue;
    }
    current = Next(current);
    if (current != stop) continue;
    // A whole walk round without an ear.
    std::int32_t from = -1;
    if (stage == 0) {
      stage = 1;
      from = ClipFlatCorners(current, out);
    }
    if (from < 0 && stage == 1) {
      stage = 2;
      from = UndoLocalCrossings(current, out);
    }
    if (from < 0) {
      stage = 0;
      std::int32_t chosen = current;
      std::int32_t v = current;
      visitsLeft_ -= remaining_;
      for (std::int32_t k = 0; k < remaining_; ++k, v = Next(v)) {
        if (TurnAt(v) > 0.0f) {
          chosen = v;
          break;
        }
      }
      from = Next(chosen);
      Clip(chosen, out);
    }
    current = from;
    stop = from;
  }
  visitsUsed_ = kVisitsPerPoint * static_cast<std::int64_t>(n) - visitsLeft_;
  out.push_back(Prev(current));
  out.push_back(current);
  out.push_back(Next(current));
}

}  // namespace appweave
