/*
 * Supplies the geometry of a closed looping path and converts distance along it into a position on
 * its curves. SegmentPoint evaluates the control points, ArcLengths adds up the distances between
 * its samples, and SampleAtLength searches that table backwards from a length to a sample index.
 * Each table is a function-local static built on first use, so ArcLengths can rely on PathPoints
 * whatever the call order.
 */
#include "app/ui/framework/GradientStripPath.h"

#include <algorithm>
#include <cmath>

namespace appweave {

// Neighbouring segments share an end point, hence 8 * 3 + 1 = 25 points. The centre stands at
// indices 0, 12 and 24, and the handles on either side of it lie on one straight line, so the
// stroke crosses without a kink. Move such a handle only together with its partner.
const std::array<engine::Vector2, GradientStripPath::kPointCount>& GradientStripPath::PathPoints() {
  static const std::array<engine::Vector2, kPointCount> points = {
      engine::Vector2(256, 118), engine::Vector2(306, 68),  engine::Vector2(335, 32),  engine::Vector2(384, 32),
      engine::Vector2(431, 32),  engine::Vector2(474, 70),  engine::Vector2(474, 118), engine::Vector2(474, 166),
      engine::Vector2(431, 204), engine::Vector2(384, 204), engine::Vector2(335, 204), engine::Vector2(306, 168),
      engine::Vector2(256, 118), engine::Vector2(206, 68),  engine::Vector2(177, 32),  engine::Vector2(128, 32),
      engine::Vector2(81, 32),   engine::Vector2(38, 70),   engine::Vector2(38, 118),  engine::Vector2(38, 166),
      engine::Vector2(81, 204),  engine::Vector2(128, 204), engine::Vector2(177, 204), engine::Vector2(206, 168),
      engine::Vector2(256, 118)};
  return points;
}

engine::Vector2 GradientStripPath::SegmentPoint(int n, float u) {
  const auto& p = PathPoints();
  // Segment n owns points 3n to 3n + 3, so n must stay within 0 to 7; segment 7 ends at point 24.
  const std::size_t k = static_cast<std::size_t>(3 * n);
  const float v = 1.0f - u;
  const float b0 = v * v * v, b1 = 3 * v * v * u, b2 = 3 * v * u * u, b3 = u * u * u;
  return engine::Vector2(b0 * p[k].x + b1 * p[k + 1].x + b2 * p[k + 2].x + b3 * p[k + 3].x,
                         b0 * p[k].y + b1 * p[k + 1].y + b2 * p[k + 2].y + b3 * p[k + 3].y);
}

const std::array<float, GradientStripPath::kSampleCount>& GradientStripPath::ArcLengths() {
  static const std::array<float, kSampleCount> lengths = [] {
    std::array<float, kSampleCount> out{};
    engine::Vector2 previous = PathPoints()[0];
    float sum = 0.0f;
    for (int k = 0; k < kSampleCount; ++k) {
      // Sample 60 is already segment 1 at u = 0, but the last sample, 480, has no segment 8 to
      // start and becomes segment 7 at u = 1.
      const int n = std::min(k / kSamplesPerSegment, kSegmentCount - 1);
      const float u = static_cast<float>(k - kSamplesPerSegment * n) / static_cast<float>(kSamplesPerSegment);
      const engine::Vector2 point = SegmentPoint(n, u);
      sum += std::hypot(point.x - previous.x, point.y - previous.y);
      out[static_cast<std::size_t>(k)] = sum;
      previous = point;
    }
    return out;
  }();
  return lengths;
}

const std::array<float, 8>& GradientStripPath::KeyTimes() {
  static const std::array<float, 8> times = {0.0f, 0.15f, 0.3f, 0.42f, 0.5f, 0.65f, 0.82f, 1.0f};
  return times;
}

float GradientStripPath::SampleAtLength(float length) {
  const auto& lengths = ArcLengths();
  // The first entry not below length (an equal one, else the first greater).
  const auto it = std::lower_bound(lengths.begin(), lengths.end(), length);
  // A length beyond the total finds no entry and is held at the last one, so the result is 480; a
  // length of 0 or less gives 0.
  const int m = static_cast<int>(std::min<std::ptrdiff_t>(it - lengths.begin(), kSampleCount - 1));
  if (m == 0) return 0.0f;
  const float before = lengths[static_cast<std::size_t>(m - 1)];
  const float at = lengths[static_cast<std::size_t>(m)];
  // Interpolates between the two samples around length: with 100 before and 102 at entry 10, a
  // length of 101.5 gives 9.75. Equal entries would divide by zero, so they count as no advance.
  const float f = at == before ? 0.0f : std::clamp((length - before) / (at - before), 0.0f, 1.0f);
  return static_cast<float>(m - 1) + f;
}

}  // namespace appweave
