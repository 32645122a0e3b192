#include "app/viewport/render/PolygonTriangulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <vector>

namespace appweave {
namespace {

using engine::Vector2;
constexpr float kTolArea = 1e-3f;  // relative

float TriangleArea(Vector2 a, Vector2 b, Vector2 c) { return 0.5f * PolygonMath::Cross2(a, b, c); }

// Every triangle turns counter-clockwise (or is flat) and their areas add up to the outline's:
// triangles that overlap or stick out of a concave outline add more than it holds.
void ExpectCovers(const std::vector<Vector2>& points, const std::vector<std::int32_t>& triangles) {
  ASSERT_EQ(triangles.size(), (points.size() - 2) * 3);
  double sum = 0.0;
  for (size_t t = 0; t < triangles.size(); t += 3) {
    const float area = TriangleArea(points[static_cast<size_t>(triangles[t])], points[static_cast<size_t>(triangles[t + 1])],
                                    points[static_cast<size_t>(triangles[t + 2])]);
    ASSERT_GE(area, -1e-6f) << "triangle " << t / 3 << " turns clockwise";
    sum += area;
  }
  const double outline = std::fabs(PolygonMath::SignedArea(points));
  EXPECT_NEAR(sum, outline, kTolArea * outline);
}

// A star of n points alternating between radius 1 and 0.5 (half its corners reflex).
std::vector<Vector2> Star(int n, bool clockwise) {
  std::vector<Vector2> points;
  for (int i = 0; i < n; ++i) {
    const double angle = 2.0 * 3.14159265358979 * i / n * (clockwise ? -1.0 : 1.0);
    const double r = i % 2 == 0 ? 100.0 : 50.0;
    points.emplace_back(static_cast<float>(r * std::cos(angle)), static_cast<float>(r * std::sin(angle)));
  }
  return points;
}

TEST(PolygonMathTest, PureFunctions) {
  EXPECT_FLOAT_EQ(PolygonMath::Cross2({0, 0}, {2, 0}, {0, 3}), 6.0f);
  EXPECT_FLOAT_EQ(PolygonMath::Cross2({0, 0}, {0, 3}, {2, 0}), -6.0f);
  const std::vector<Vector2> square = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  EXPECT_FLOAT_EQ(PolygonMath::SignedArea(square), 4.0f);
  EXPECT_FLOAT_EQ(PolygonMath::SignedArea(std::vector<Vector2>(square.rbegin(), square.rend())), -4.0f);
  EXPECT_TRUE(PolygonMath::PointInTriangle({1, 0}, {0, 0}, {2, 0}, {0, 2})) << "on an edge counts as inside";
  EXPECT_TRUE(PolygonMath::PointInTriangle({0.5f, 0.5f}, {0, 0}, {2, 0}, {0, 2}));
  EXPECT_FALSE(PolygonMath::PointInTriangle({1.5f, 1.5f}, {0, 0}, {2, 0}, {0, 2}));
}

TEST(PolygonTriangulatorTest, ClockwiseAndCounterClockwiseSquaresGiveTheSameTriangles) {
  const std::vector<Vector2> ccw = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const std::vector<Vector2> cw = {ccw[3], ccw[2], ccw[1], ccw[0]};
  PolygonTriangulator triangulator;
  std::vector<std::int32_t> a, b;
  triangulator.Triangulate(ccw, a);
  triangulator.Triangulate(cw, b);
  EXPECT_EQ(a, (std::vector<std::int32_t>{3, 0, 1, 1, 2, 3}));
  // The clockwise square is walked backwards: the same corners by position.
  ASSERT_EQ(b.size(), a.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(cw[static_cast<size_t>(b[i])], ccw[static_cast<size_t>(a[i])]) << i;
}

// A corner that lies on the segment between its neighbours, on the diagonal of the first
// candidate ear: a triangle (4, 0), (4, 4), (0, 0) with extra corners on its long side. The walk
// starts at (4, 0), whose ear (0, 0), (4, 0), (4, 4) holds the flat corners on its edge; taken,
// it would leave only the flat corners to be cut into triangles of no area. It is not an ear: the
// walk goes on to (4, 4) and the outline is cut into triangles that each cover part of it.
TEST(PolygonTriangulatorTest, AFlatCornerOnACandidateEarsEdgeKeepsItFromBeingClipped) {
  struct Case {
    const char* what;
    std::vector<Vector2> points;
    std::vector<std::int32_t> triangles;
  };
  const Case cases[] = {
      {"one flat corner", {{4, 0}, {4, 4}, {2, 2}, {0, 0}}, {0, 1, 2, 2, 3, 0}},
      {"two flat corners", {{4, 0}, {4, 4}, {3, 3}, {1, 1}, {0, 0}}, {0, 1, 2, 3, 4, 0, 0, 2, 3}},
      {"walked clockwise", {{0, 0}, {2, 2}, {4, 4}, {4, 0}}, {3, 2, 1, 1, 0, 3}},
  };
  PolygonTriangulator triangulator;
  std::vector<std::int32_t> triangles;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    triangulator.Triangulate(c.points, triangles);
    EXPECT_EQ(triangles, c.triangles);
    for (size_t t = 0; t < triangles.size(); t += 3) {
      const float area = TriangleArea(c.points[static_cast<size_t>(triangles[t])], c.points[static_cast<size_t>(triangles[t + 1])],
                                      c.points[static_cast<size_t>(triangles[t + 2])]);
      EXPECT_GT(area, 0.0f) << "triangle " << t / 3;
    }
  }
}

TEST(PolygonTriangulatorTest, ConcaveOutlinesAreCoveredExactly) {
  const std::vector<std::vector<Vector2>> outlines = {
      {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}},                   // an L
      {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}},   // a U
      {{0, 0}, {2, 1}, {4, 0}, {3, 2}, {4, 4}, {2, 3}, {0, 4}, {1, 2}},   // a four-pointed star
      // A notch whose corner (6, 6) lies inside the first corner's triangle, below and left of
      // its tip (10, 10): earlier in z-order than the tip; and the same turned half round, later.
      {{10, 10}, {0, 10}, {0, 0}, {6, 6}, {10, 0}},
      {{0, 0}, {10, 0}, {10, 10}, {4, 4}, {0, 10}},
      Star(40, false),
      Star(40, true),
  };
  PolygonTriangulator triangulator;
  std::vector<std::int32_t> triangles;
  for (size_t i = 0; i < outlines.size(); ++i) {
    SCOPED_TRACE(i);
    triangulator.Triangulate(outlines[i], triangles);
    ExpectCovers(outlines[i], triangles);
  }
}

// A tall outline of 200 points with seven bulges, 492 units high (a person's contour).
std::vector<Vector2> TallWavyOutline() {
  std::vector<Vector2> points;
  for (int i = 0; i < 200; ++i) {
    const double a = 2.0 * 3.14159265358979 * i / 200.0;
    const double r = 70.0 + 12.0 * std::sin(7.0 * a);
    points.emplace_back(static_cast<float>(r * std::cos(a)), static_cast<float>(3.0 * r * std::sin(a)));
  }
  return points;
}

// The rasteriser pays for every row of every triangle: ears taken one after another fan out from
// one corner in long slivers, their heights adding up to about 27 times the outline's here; taken
// every other corner, to about 18 times.
TEST(PolygonTriangulatorTest, ATallOutlineIsNotCutIntoAFanOfSlivers) {
  const std::vector<Vector2> outline = TallWavyOutline();
  PolygonTriangulator triangulator;
  std::vector<std::int32_t> triangles;
  triangulator.Triangulate(outline, triangles);
  ExpectCovers(outline, triangles);
  double rows = 0.0;
  for (size_t t = 0; t < triangles.size(); t += 3) {
    const float y0 = outline[static_cast<size_t>(triangles[t])].y;
    const float y1 = outline[static_cast<size_t>(triangles[t + 1])].y;
    const float y2 = outline[static_cast<size_t>(triangles[t + 2])].y;
    rows += std::max({y0, y1, y2}) - std::min({y0, y1, y2});
  }
  const double height = 2.0 * 3.0 * 82.0;
  EXPECT_LT(rows, 22.0 * height);
}

TEST(PolygonTriangulatorTest, OutlinesOfThousandsOfPointsAreEarClippedToo) {
  // Past 4,096 points (n x n ear tests would take long): a star of 5,000 corners, half reflex.
  PolygonTriangulator triangulator;
  std::vector<std::int32_t> triangles;
  for (const bool clockwise : {false, true}) {
    const std::vector<Vector2> star = Star(5000, clockwise);
    triangulator.Triangulate(star, triangles);
    ExpectCovers(star, triangles);
  }
}

// A person-sized outline of n points round (720, 540): 7 bulges and up to 3 pixels of noise on
// every point, angles strictly increasing, so it never crosses itself however noisy.
std::vector<Vector2> NoisyBodyOutline(int n, bool clockwise) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> noise(-3.0, 3.0);
  std::vector<Vector2> points;
  for (int i = 0; i < n; ++i) {
    const double a = 2.0 * 3.14159265358979 * i / n * (clockwise ? -1.0 : 1.0);
    const double r = 150.0 + 25.0 * std::sin(7.0 * a) + noise(random);
    points.emplace_back(static_cast<float>(720.0 + r * std::cos(a)), static_cast<float>(540.0 + 2.5 * r * std::sin(a)));
  }
  return points;
}

TEST(PolygonTriangulatorTest, NoisyOutlinesOfThousandsOfPointsAreCoveredWithinTheEarTestBound) {
  // Half the corners of a noisy outline are reflex; the z-order search keeps every ear test near
  // its triangle, far inside 256 visits a point.
  PolygonTriangulator triangulator;
  std::vector<std::int32_t> triangles;
  for (const int n : {8192, 16384}) {
    for (const bool clockwise : {false, true}) {
      SCOPED_TRACE(testing::Message() << n << (clockwise ? " clockwise" : ""));
      const std::vector<Vector2> outline = NoisyBodyOutline(n, clockwise);
      triangulator.Triangulate(outline, triangles);
      ExpectCovers(outline, triangles);
      EXPECT_FALSE(triangulator.LastCallFinishedInWalkOrder());
    }
  }
}

// An outline whose noise is half its points' spacing (as fine a contour gets when it is sampled
// more densely): the ear tests' visits per point grow about as log n, so 16 times the points cost
// little more per point (a search of every vertex would cost 16 times as much per point).
TEST(PolygonTriangulatorTest, TheEarTestsCostGrowsAboutAsNLogN) {
  const auto visitsPerPoint = [](int n) {
    std::mt19937 random(7);
    const double spacing = 2400.0 / n;
    std::uniform_real_distribution<double> noise(-0.5 * spacing, 0.5 * spacing);
    std::vector<Vector2> outline;
    for (int i = 0; i < n; ++i) {
      const double a = 2.0 * 3.14159265358979 * i / n;
      const double r = 150.0 + 25.0 * std::sin(7.0 * a) + noise(random);
      outline.emplace_back(static_cast<float>(720.0 + r * std::cos(a)), static_cast<float>(540.0 + 2.5 * r * std::sin(a)));
    }
    PolygonTriangulator triangulator;
    std::vector<std::int32_t> triangles;
    triangulator.Triangulate(outline, triangles);
    EXPECT_FALSE(triangulator.LastCallFinishedInWalkOrder()) << n;
    return static_cast<double>(triangulator.LastCallVisits()) / n;
  };
  const double small = visitsPerPoint(2048);
  const double large = visitsPerPoint(32768);
  // log2 32768 / log2 2048 = 15 / 11: allow 1.6 times, and about a dozen visits a point.
  constexpr double kGrowth = 1.6;
  constexpr double kMaxPerPoint = 24.0;
  EXPECT_LT(large, kGrowth * small) << small << " then " << large << " visits a point";
  EXPECT_LT(large, kMaxPerPoint);
}

TEST(PolygonTriangulatorTest, AnOutlineCrossedAllOverEndsInBoundedWork) {
  // 16,384 random corners in a 1440 x 1080 picture: almost no corner is an ear of anything, so
  // the search gives up at its bound and the rest is clipped in walk order: still n - 2 triangles
  // of the outline's own corners, every corner used.
  std::mt19937 random(11);
  std::uniform_real_distribution<float> x(0.0f, 1440.0f), y(0.0f, 1080.0f);
  std::vector<Vector2> outline;
  for (int i = 0; i < 16384; ++i) outline.emplace_back(x(random), y(random));
  PolygonTriangulator triangulator;
  std::vector<std::int32_t> triangles;
  triangulator.Triangulate(outline, triangles);
  ASSERT_EQ(triangles.size(), (outline.size() - 2) * 3);
  std::vector<std::uint8_t> used(outline.size(), 0);
  for (size_t t = 0; t < triangles.size(); t += 3) {
    ASSERT_NE(triangles[t], triangles[t + 1]);
    ASSERT_NE(triangles[t + 1], triangles[t + 2]);
    ASSERT_NE(triangles[t], triangles[t + 2]);
    for (size_t k = 0; k < 3; ++k) used.at(static_cast<size_t>(triangles[t + k])) = 1;
  }
  EXPECT_EQ(std::count(used.begin(), used.end(), 1), static_cast<long>(outline.size()));
  EXPECT_TRUE(triangulator.LastCallFinishedInWalkOrder());
}

TEST(PolygonTriangulatorTest, OutlinesWithoutProperEarsStillEndInNMinusTwoTriangles) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<std::vector<Vector2>> outlines = {
      {{0, 0}, {2, 2}, {2, 0}, {0, 2}},                          // a bow tie (crosses itself)
      {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {1, 2}, {1, 2}, {0, 2}},  // collinear and repeated corners
      {{0, 0}, {1, 0}, {2, 0}, {3, 0}},                          // no area at all
      {{0, 0}, {nan, 1}, {2, 0}, {2, 2}, {0, 2}},                // a corner that is not a number
      {{0, 0}, {4, 0}, {4, 4}, {2, 0}, {0, 4}},                  // touches itself at (2, 0)
  };
  PolygonTriangulator triangulator;
  std::vector<std::int32_t> triangles;
  for (size_t i = 0; i < outlines.size(); ++i) {
    triangulator.Triangulate(outlines[i], triangles);
    ASSERT_EQ(triangles.size(), (outlines[i].size() - 2) * 3) << i;
    // Every corner is used, none twice in one triangle.
    std::set<std::int32_t> used(triangles.begin(), triangles.end());
    EXPECT_EQ(used.size(), outlines[i].size()) << i;
  }
  triangulator.Triangulate(std::vector<Vector2>{{0, 0}, {1, 1}}, triangles);
  EXPECT_TRUE(triangles.empty());
}

}  // namespace
}  // namespace appweave
