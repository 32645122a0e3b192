#include "app/viewport/render/OutlineThinning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace appweave {
namespace {

using engine::Vector2;
using Segment = OutlineThinning::Segment;

constexpr float kTolerance = 0.5f;  // target pixels, as the outlines are drawn with
constexpr double kRounding = 2e-3;  // pixels: float rounding of coordinates up to about 1,000
constexpr double kPi = 3.14159265358979323846;

double DistanceToSegment(Vector2 p, Vector2 a, Vector2 b) {
  const double dx = b.x - a.x, dy = b.y - a.y, px = p.x - a.x, py = p.y - a.y;
  const double length2 = dx * dx + dy * dy;
  const double t = length2 > 0.0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0.0;
  return std::hypot(px - t * dx, py - t * dy);
}

// A circle of n points.
std::vector<Vector2> Circle(int n, double radius, double cx = 500.0, double cy = 400.0) {
  std::vector<Vector2> points;
  for (int i = 0; i < n; ++i) {
    const double a = 2.0 * kPi * i / n;
    points.emplace_back(static_cast<float>(cx + radius * std::cos(a)), static_cast<float>(cy + radius * std::sin(a)));
  }
  return points;
}

// A person-sized outline of n points with 7 bulges whose every radius is off by up to noise
// pixels: past the points' spacing, it goes back and forth across itself all along.
std::vector<Vector2> NoisyOutline(int n, double noise) {
  std::uint32_t state = 12345u;
  std::vector<Vector2> points;
  for (int i = 0; i < n; ++i) {
    state = state * 1664525u + 1013904223u;
    const double random = static_cast<double>(state >> 8) / 16777216.0 * 2.0 - 1.0;
    const double a = 2.0 * kPi * i / n;
    const double r = 150.0 + 25.0 * std::sin(7.0 * a) + noise * random;
    points.emplace_back(static_cast<float>(720.0 + r * std::cos(a)), static_cast<float>(540.0 + 2.5 * r * std::sin(a)));
  }
  return points;
}

// A 400-pixel square with a point every 0.2 pixel along its sides, and a one-point spike 30 pixels
// out of the middle of its top side.
std::vector<Vector2> SpikedSquare() {
  std::vector<Vector2> points;
  const Vector2 corners[] = {{100, 100}, {500, 100}, {500, 500}, {100, 500}};
  for (int side = 0; side < 4; ++side) {
    const Vector2 a = corners[side], b = corners[(side + 1) % 4];
    for (int k = 0; k < 2000; ++k) {
      points.push_back(a + (b - a) * (static_cast<float>(k) / 2000.0f));
      if (side == 0 && k == 1000) points.emplace_back(300.0f, 70.0f);
    }
  }
  return points;
}

// The thinned segments and the outline stay within the tolerance of each other both ways: every
// outline point lies near a segment, and the ends and middle of every segment near an edge.
TEST(OutlineThinningTest, SegmentsAndOutlineStayWithinTheToleranceOfEachOther) {
  struct Case {
    const char* what;
    std::vector<Vector2> points;
  };
  const Case cases[] = {
      {"a circle of 8,192 points, radius 100", Circle(8192, 100.0)},
      {"an outline jittering 6 pixels across itself", NoisyOutline(8192, 6.0)},
      {"a square with a one-point spike", SpikedSquare()},
  };
  OutlineThinning thinning;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::span<const Segment> segments = thinning.Thin(c.points, kTolerance);
    ASSERT_FALSE(segments.empty());
    EXPECT_LT(segments.size(), c.points.size() / 3) << "thinned at least threefold";
    const size_t n = c.points.size();
    double worstPoint = 0.0;
    for (const Vector2 p : c.points) {
      double nearest = std::numeric_limits<double>::infinity();
      for (const Segment& s : segments) nearest = std::min(nearest, DistanceToSegment(p, s.From, s.To));
      worstPoint = std::max(worstPoint, nearest);
    }
    EXPECT_LE(worstPoint, kTolerance + kRounding) << "an outline point farther from every segment";
    double worstSegment = 0.0;
    for (const Segment& s : segments) {
      for (const Vector2 q : {s.From, (s.From + s.To) * 0.5f, s.To}) {
        double nearest = std::numeric_limits<double>::infinity();
        for (size_t i = 0; i < n; ++i) nearest = std::min(nearest, DistanceToSegment(q, c.points[i], c.points[(i + 1) % n]));
        worstSegment = std::max(worstSegment, nearest);
      }
    }
    EXPECT_LE(worstSegment, kTolerance + kRounding) << "a segment point farther from every edge";
  }
}

// The longest arc of a circle of radius R within tolerance e of one line through its start spans
// the angle (1 + sqrt 2) sqrt(2 e / R) (the line dips e below the arc, which comes back up to e
// above it): 24.1 pixels of arc for R = 100, e = 0.5, so the 628.3-pixel circle needs at least
// 26 segments; each run ends on the last point that fits, so it needs at most a couple more.
TEST(OutlineThinningTest, ACircleBecomesAsFewSegmentsAsTheToleranceAllows) {
  OutlineThinning thinning;
  const std::vector<Vector2> circle = Circle(65536, 100.0);
  const size_t count = thinning.Thin(circle, kTolerance).size();
  EXPECT_GE(count, 26u);
  EXPECT_LE(count, 28u);
  // At a quarter of the tolerance the arc halves: 52 at least.
  const size_t finer = thinning.Thin(circle, kTolerance / 4.0f).size();
  EXPECT_GE(finer, 52u);
  EXPECT_LE(finer, 55u);
}

// Points going back and forth along one line fold into one segment spanning them all; the
// segments follow the outline's direction.
TEST(OutlineThinningTest, BackAndForthAlongALineIsOneSegment) {
  OutlineThinning thinning;
  const std::vector<Vector2> zigzag = {{0, 5}, {10, 5}, {1, 5}, {9, 5}, {2, 5.2f}, {8, 4.8f}, {3, 5}};
  const std::span<const Segment> folded = thinning.Thin(zigzag, kTolerance);
  ASSERT_EQ(folded.size(), 1u);
  // The line through the first point tilts to pass within the tolerance of every point.
  EXPECT_NEAR(std::min(folded[0].From.x, folded[0].To.x), 0.0f, 1e-3f);
  EXPECT_NEAR(std::max(folded[0].From.x, folded[0].To.x), 10.0f, 1e-3f);
  EXPECT_NEAR(folded[0].From.y, 5.0f, 0.2f);
  EXPECT_NEAR(folded[0].To.y, 5.0f, 0.2f);
  // A square's four sides in order, the closing one last, each from corner to corner.
  const std::vector<Vector2> square = {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}};
  const std::span<const Segment> sides = thinning.Thin(square, kTolerance);
  ASSERT_EQ(sides.size(), 4u);
  const Vector2 want[4][2] = {{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}, {{10, 10}, {0, 10}}, {{0, 10}, {0, 0}}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(sides[i].From.x, want[i][0].x, 1e-4f) << i;
    EXPECT_NEAR(sides[i].From.y, want[i][0].y, 1e-4f) << i;
    EXPECT_NEAR(sides[i].To.x, want[i][1].x, 1e-4f) << i;
    EXPECT_NEAR(sides[i].To.y, want[i][1].y, 1e-4f) << i;
  }
}

TEST(OutlineThinningTest, DegenerateOutlinesGiveSafeSegments) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<Vector2> onePixel;
  for (int i = 0; i < 5000; ++i) onePixel.emplace_back(300.3f + 0.2f * std::sin(0.7f * i), 200.6f + 0.2f * std::cos(1.3f * i));
  std::vector<Vector2> everyTenthMissing = Circle(2000, 100.0);
  for (size_t i = 0; i < everyTenthMissing.size(); i += 10) everyTenthMissing[i] = Vector2(nan, 3.0f);
  struct Case {
    const char* what;
    std::vector<Vector2> points;
    size_t maxSegments;
  };
  const Case cases[] = {
      {"none", {}, 0},
      {"one point", {{1, 2}}, 0},
      {"one point repeated", std::vector<Vector2>(5000, Vector2(7, 8)), 0},
      {"all within one pixel", onePixel, 1},
      {"all not a number", std::vector<Vector2>(100, Vector2(nan, nan)), 0},
      {"infinite between finite", {{0, 0}, {inf, 0}, {10, 0}, {-inf, inf}}, 0},
      {"every tenth point not a number", everyTenthMissing, 200},
      {"far out of the picture", {{-1e30f, 0}, {1e30f, 1}, {0, 1e30f}}, 3},
  };
  OutlineThinning thinning;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::span<const Segment> segments = thinning.Thin(c.points, kTolerance);
    EXPECT_LE(segments.size(), c.maxSegments);
    for (const Segment& s : segments) {
      ASSERT_TRUE(std::isfinite(s.From.x) && std::isfinite(s.From.y) && std::isfinite(s.To.x) && std::isfinite(s.To.y));
    }
  }
  // Within one pixel: at most as long as the points are apart.
  const std::span<const Segment> blob = thinning.Thin(onePixel, kTolerance);
  ASSERT_EQ(blob.size(), 1u);
  EXPECT_LE((blob[0].To - blob[0].From).magnitude(), 0.4f * std::sqrt(2.0f) + 1e-4f);
  // A point that is not a number breaks the outline: no segment reaches over the gap it leaves,
  // so none is longer than the 8 edges (0.314 pixels each) between two missing points, and every
  // drawn point is within the tolerance of the circle.
  for (const Segment& s : thinning.Thin(everyTenthMissing, kTolerance)) {
    for (const Vector2 q : {s.From, s.To, (s.From + s.To) * 0.5f}) {
      EXPECT_NEAR(std::hypot(q.x - 500.0, q.y - 400.0), 100.0, kTolerance + kRounding);
    }
    EXPECT_LT((s.To - s.From).magnitude(), 8 * 2.0 * kPi * 100.0 / 2000.0 + 0.01);
  }
  // The two-point outline draws its one edge (the edge-by-edge stroke drew it there and back).
  const std::vector<Vector2> pair = {{0, 0}, {10, 0}};
  ASSERT_EQ(thinning.Thin(pair, kTolerance).size(), 1u);
}

}  // namespace
}  // namespace appweave
