#include "platform/engine/render/raster/Rasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/engine/render/raster/TileRunner.h"
#include "platform/parallel/ParallelFor.h"
#include "tests/platform/engine/render/RenderTestSupport.h"

namespace engine::raster {
namespace {

using test_support::Canvas;
using test_support::PixelVertex;
using test_support::SolidColor;

constexpr int kSize = 32;

// Exact side-of-edge test in double for a pixel centre strictly inside triangle abc.
bool StrictlyInside(const std::array<float, 6>& t, double x, double y) {
  const auto edge = [](double ax, double ay, double bx, double by, double px, double py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
  };
  const double e0 = edge(t[0], t[1], t[2], t[3], x, y);
  const double e1 = edge(t[2], t[3], t[4], t[5], x, y);
  const double e2 = edge(t[4], t[5], t[0], t[1], x, y);
  return (e0 > 0 && e1 > 0 && e2 > 0) || (e0 < 0 && e1 < 0 && e2 < 0);
}

RasterState NoDepthNoCull() {
  RasterState s;
  s.depthTest = CompareFunction::Always;
  s.depthWrite = false;
  s.cull = CullMode::Off;
  return s;
}

TEST(RasterizerTest, TriangleCoversExactlyThePixelCentresInsideIt) {
  // Corners on a quarter-pixel grid never put a pixel centre exactly on an edge.
  const std::array<std::array<float, 6>, 4> triangles = {{
      {2.25f, 3.5f, 29.75f, 6.25f, 12.5f, 28.75f},
      {30.25f, 1.75f, 1.25f, 2.25f, 16.25f, 30.75f},  // the other winding
      {5.25f, 5.25f, 6.75f, 27.5f, 7.25f, 5.75f},      // thin
      {-10.25f, -8.75f, 45.5f, 12.25f, 3.75f, 50.25f},  // beyond the target on three sides
  }};
  const float white[4] = {1, 1, 1, 1};
  for (const auto& t : triangles) {
    Canvas canvas(kSize, kSize);
    const std::vector<ClipVertex> v = {PixelVertex(t[0], t[1], 0, kSize, kSize), PixelVertex(t[2], t[3], 0, kSize, kSize),
                                       PixelVertex(t[4], t[5], 0, kSize, kSize)};
    const int32_t idx[] = {0, 1, 2};
    Rasterizer r;
    r.DrawTriangles(canvas.Target(), NoDepthNoCull(), v, idx, SolidColor(white));
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        EXPECT_EQ(canvas.At(x, y).r == 255, StrictlyInside(t, x + 0.5, y + 0.5)) << "pixel " << x << ", " << y;
      }
    }
  }
}

TEST(RasterizerTest, TrianglesSharingEdgesTouchEveryPixelOnce) {
  // A fan of six triangles around an off-grid centre; the fan's outline and the centre cross
  // pixel centres exactly (integer + 0.5), where only the fill rule decides.
  const std::array<Vector2, 6> ring = {Vector2(4.5f, 16.5f), Vector2(9.5f, 4.5f),   Vector2(24.5f, 5.5f),
                                       Vector2(29.5f, 16.5f), Vector2(22.5f, 28.5f), Vector2(8.5f, 27.5f)};
  const Vector2 centre(16.5f, 15.5f);
  Canvas canvas(kSize, kSize);
  std::vector<ClipVertex> v = {PixelVertex(centre.x, centre.y, 0, kSize, kSize)};
  for (const Vector2& p : ring) v.push_back(PixelVertex(p.x, p.y, 0, kSize, kSize));
  std::vector<int32_t> idx;
  for (int i = 0; i < 6; ++i) idx.insert(idx.end(), {0, 1 + i, 1 + (i + 1) % 6});
  RasterState additive = NoDepthNoCull();
  additive.srcBlend = BlendMode::One;
  additive.dstBlend = BlendMode::One;
  const float step[4] = {40.0f / 255.0f, 0, 0, 0};
  Rasterizer r;
  for (Color32& c : canvas.color) c = Color32(0, 0, 0, 0);
  r.DrawTriangles(canvas.Target(), additive, v, idx, SolidColor(step));
  int touched = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const int value = canvas.At(x, y).r;
      ASSERT_TRUE(value == 0 || value == 40) << "pixel " << x << ", " << y << " drawn " << value / 40 << " times";
      touched += value == 40;
    }
  }
  EXPECT_GT(touched, 300);
  // Inside the fan (away from its outline) nothing is missed.
  for (int y = 10; y < 22; ++y) {
    for (int x = 12; x < 22; ++x) EXPECT_EQ(canvas.At(x, y).r, 40) << x << ", " << y;
  }
}

TEST(RasterizerTest, LessEqualKeepsTheNearQuadInEitherOrder) {
  const float red[4] = {1, 0, 0, 1};
  const float blue[4] = {0, 0, 1, 1};
  const auto quad = [](float z) {
    return std::vector<ClipVertex>{PixelVertex(4, 4, z, kSize, kSize), PixelVertex(4, 28, z, kSize, kSize),
                                   PixelVertex(28, 28, z, kSize, kSize), PixelVertex(28, 4, z, kSize, kSize)};
  };
  const int32_t idx[] = {0, 1, 2, 0, 2, 3};
  for (bool nearFirst : {true, false}) {
    Canvas canvas(kSize, kSize);
    RasterState s;  // LessEqual, depth write, cull back (the quads are clockwise: front)
    Rasterizer r;
    if (nearFirst) {
      r.DrawTriangles(canvas.Target(), s, quad(-0.5f), idx, SolidColor(red));
      r.DrawTriangles(canvas.Target(), s, quad(0.5f), idx, SolidColor(blue));
    } else {
      r.DrawTriangles(canvas.Target(), s, quad(0.5f), idx, SolidColor(blue));
      r.DrawTriangles(canvas.Target(), s, quad(-0.5f), idx, SolidColor(red));
    }
    EXPECT_EQ(canvas.At(16, 16), Color32(255, 0, 0, 255)) << (nearFirst ? "near first" : "far first");
    EXPECT_FLOAT_EQ(canvas.depth[16 * kSize + 16], 0.25f);
  }
}

TEST(RasterizerTest, HalfRedOverBlueBlendsToPurple) {
  Canvas canvas(8, 8);
  for (Color32& c : canvas.color) c = Color32(0, 0, 255, 255);
  RasterState s = NoDepthNoCull();
  s.srcBlend = BlendMode::SrcAlpha;
  s.dstBlend = BlendMode::OneMinusSrcAlpha;
  const float halfRed[4] = {1, 0, 0, 0.5f};
  const std::vector<ClipVertex> v = {PixelVertex(0, 0, 0, 8, 8), PixelVertex(0, 8, 0, 8, 8), PixelVertex(8, 8, 0, 8, 8),
                                     PixelVertex(8, 0, 0, 8, 8)};
  const int32_t idx[] = {0, 1, 2, 0, 2, 3};
  Rasterizer r;
  r.DrawTriangles(canvas.Target(), s, v, idx, SolidColor(halfRed));
  const Color32 c = canvas.At(4, 4);
  EXPECT_NEAR(c.r, 128, 1);
  EXPECT_EQ(c.g, 0);
  EXPECT_NEAR(c.b, 127, 1);
}

// A translucent one-colour triangle without depth blends whole row spans at once; with a depth
// write it goes pixel by pixel. Both give the same bytes: over (0, 60, 100, 255), (0.8, 0, 0, 0.5)
// gives 0.4, 0.5 x 60 / 255, 0.5 x 100 / 255 and 0.25 + 0.5, that is (102, 30, 50, 191).
// A small triangle's rows blend pixel by pixel, a large one's through a table of every target
// byte; both as the pixel-by-pixel path (depth written) blends, over targets holding every byte
// value in every channel.
TEST(RasterizerTest, TranslucentRowSpansBlendAsPixelByPixel) {
  RasterState rows = NoDepthNoCull();
  rows.srcBlend = BlendMode::SrcAlpha;
  rows.dstBlend = BlendMode::OneMinusSrcAlpha;
  RasterState pixels = rows;
  pixels.depthWrite = true;
  const float red[4] = {0.8f, 0, 0, 0.5f};
  for (const int scale : {1, 4}) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    const int side = 12 * scale;
    const float k = static_cast<float>(scale);
    const std::vector<ClipVertex> v = {PixelVertex(1.25f * k, 0.5f * k, 0, side, side),
                                       PixelVertex(2.5f * k, 11.75f * k, 0, side, side),
                                       PixelVertex(11.5f * k, 6.25f * k, 0, side, side)};
    const int32_t idx[] = {0, 1, 2};
    Canvas byRows(side, side), byPixels(side, side);
    for (Canvas* canvas : {&byRows, &byPixels}) {
      for (int i = 0; i < side * side; ++i) {
        canvas->color[static_cast<size_t>(i)] = Color32(static_cast<uint8_t>(i * 3), static_cast<uint8_t>(i * 7),
                                                        static_cast<uint8_t>(i * 13), static_cast<uint8_t>(i * 29));
      }
      canvas->color[static_cast<size_t>(6 * scale * side + 5 * scale)] = Color32(0, 60, 100, 255);
    }
    Rasterizer r;
    r.DrawTriangles(byRows.Target(), rows, v, idx, SolidColor(red));
    r.DrawTriangles(byPixels.Target(), pixels, v, idx, SolidColor(red));
    EXPECT_EQ(byRows.color, byPixels.color);
    // 0.8 x 0.5 = 0.4, 60 / 255 x 0.5, 100 / 255 x 0.5 and 0.5 x 0.5 + 1 x 0.5, x 255 rounded.
    EXPECT_EQ(byRows.At(5 * scale, 6 * scale), Color32(102, 30, 50, 191));
    const int outside = 11 * scale * side;  // pixel (0, 11 scale), left of the triangle
    EXPECT_EQ(byRows.At(0, 11 * scale), Color32(static_cast<uint8_t>(outside * 3), static_cast<uint8_t>(outside * 7),
                                                static_cast<uint8_t>(outside * 13), static_cast<uint8_t>(outside * 29)));
  }
  // Two large triangles of one draw in two colours (the colour a vertex varying): each blends in
  // its own; over opaque grey 128, half red gives 0.5 + 0.5 x 128 / 255 = 0.751 (192) and
  // 0.5 x 128 / 255 = 0.251 (64), alpha 0.5 x 0.5 + 0.5 = 0.75 (191).
  const FragmentStage byVertex{nullptr,
                               [](const void*, const float* varyings, float* rgba) { std::copy_n(varyings, 4, rgba); }, 4};
  constexpr int kSide = 48;
  const auto corner = [](float x, float y, std::array<float, 4> colour) {
    ClipVertex v = PixelVertex(x, y, 0, kSide, kSide);
    std::copy(colour.begin(), colour.end(), v.varyings.begin());
    return v;
  };
  const std::array<float, 4> halfRed = {1, 0, 0, 0.5f}, halfBlue = {0, 0, 1, 0.5f};
  const std::vector<ClipVertex> quad = {corner(0, 0, halfRed),      corner(kSide, 0, halfRed),  corner(0, kSide, halfRed),
                                        corner(kSide, 0, halfBlue), corner(kSide, kSide, halfBlue), corner(0, kSide, halfBlue)};
  const int32_t both[] = {0, 1, 2, 3, 4, 5};
  Canvas byRows(kSide, kSide), byPixels(kSide, kSide);
  for (Canvas* canvas : {&byRows, &byPixels}) std::fill(canvas->color.begin(), canvas->color.end(), Color32(128, 128, 128, 255));
  Rasterizer r;
  r.DrawTriangles(byRows.Target(), rows, quad, both, byVertex);
  r.DrawTriangles(byPixels.Target(), pixels, quad, both, byVertex);
  EXPECT_EQ(byRows.color, byPixels.color);
  EXPECT_EQ(byRows.At(4, 4), Color32(192, 64, 64, 191));
  EXPECT_EQ(byRows.At(kSide - 4, kSide - 4), Color32(64, 64, 192, 191));
}

TEST(RasterizerTest, VaryingsArePerspectiveCorrect) {
  // One varying from 0 at w = 1 to 1 at w = 10 along a strip: its screen-space midpoint holds
  // the value of the point whose 1/w is halfway, 1/11 of the way (affine would give 0.5).
  Canvas canvas(64, 4);
  std::vector<ClipVertex> v(4);
  const float ws[2] = {1.0f, 10.0f};
  for (int i = 0; i < 4; ++i) {
    const int end = i < 2 ? 0 : 1;
    const float w = ws[end];
    const float x = end == 0 ? -1.0f : 1.0f;
    const float y = (i == 0 || i == 3) ? -1.0f : 1.0f;
    v[static_cast<size_t>(i)].position = Vector4(x * w, y * w, 0, w);
    v[static_cast<size_t>(i)].varyings[0] = static_cast<float>(end);
  }
  const int32_t idx[] = {0, 1, 2, 0, 2, 3};
  FragmentStage f{nullptr, [](const void*, const float* var, float* out) { out[0] = var[0], out[1] = 0, out[2] = 0, out[3] = 1; }, 1};
  Rasterizer r;
  r.DrawTriangles(canvas.Target(), NoDepthNoCull(), v, idx, f);
  // Pixel 31's centre is at 31.5 / 64 of the way in screen space.
  const double s = 31.5 / 64.0;
  const double expected = (s / 10.0) / ((1.0 - s) + s / 10.0);
  EXPECT_NEAR(canvas.At(31, 2).r / 255.0, expected, 1.0 / 255.0);
}

TEST(RasterizerTest, BadInputIsSkippedNotDrawn) {
  const float white[4] = {1, 1, 1, 1};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<ClipVertex> v = {PixelVertex(2, 2, 0, kSize, kSize), PixelVertex(2, 30, 0, kSize, kSize),
                               PixelVertex(30, 30, 0, kSize, kSize)};
  v.push_back(v[0]);
  v.back().position.x = nan;
  v.push_back(v[1]);
  v.back().position.w = inf;
  struct Case {
    const char* what;
    std::vector<int32_t> triangle;
  };
  const std::vector<Case> cases = {
      {"index past the vertices", {0, 1, 99}},
      {"negative index", {0, -1, 2}},
      {"NaN coordinate", {3, 1, 2}},
      {"infinite w", {0, 4, 2}},
  };
  for (const Case& c : cases) {
    Canvas canvas(kSize, kSize);
    Rasterizer r;
    r.DrawTriangles(canvas.Target(), NoDepthNoCull(), v, c.triangle, SolidColor(white));
    // The same corners as lines (each pair with a bad end) and as points.
    const std::vector<int32_t> lines = {c.triangle[0], c.triangle[2] == 2 ? c.triangle[1] : c.triangle[2]};
    r.DrawLines(canvas.Target(), NoDepthNoCull(), v, lines, SolidColor(white));
    r.DrawPoints(canvas.Target(), NoDepthNoCull(), v, std::vector<int32_t>{99, -1, 3, 4}, SolidColor(white));
    int drawn = 0;
    for (const Color32& px : canvas.color) drawn += px.r != 0;
    EXPECT_EQ(drawn, 0) << c.what;
  }
}

TEST(RasterizerTest, TrianglesCrossingTheNearPlaneAreClipped) {
  // One corner behind the eye (w < 0): without clipping the projection would flip it across
  // the screen. The clipped triangle covers only the half nearer its two visible corners.
  Canvas canvas(kSize, kSize);
  std::vector<ClipVertex> v(3);
  v[0].position = Vector4(-0.5f, -0.5f, 0.0f, 1.0f);
  v[1].position = Vector4(-0.5f, 0.5f, 0.0f, 1.0f);
  v[2].position = Vector4(2.0f, 0.0f, -3.0f, -1.0f);
  const int32_t idx[] = {0, 1, 2};
  const float white[4] = {1, 1, 1, 1};
  Rasterizer r;
  r.DrawTriangles(canvas.Target(), NoDepthNoCull(), v, idx, SolidColor(white));
  int left = 0, right = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) (x < kSize / 2 ? left : right) += canvas.At(x, y).r != 0;
  }
  EXPECT_GT(left, 0);
  EXPECT_EQ(right, 0);
}

TEST(RasterizerTest, OnePixelLinesAndPoints) {
  Canvas canvas(kSize, kSize);
  const std::vector<ClipVertex> v = {PixelVertex(2.5f, 10.5f, 0, kSize, kSize), PixelVertex(29.5f, 10.5f, 0, kSize, kSize),
                                     PixelVertex(7.2f, 20.9f, 0, kSize, kSize)};
  const float white[4] = {1, 1, 1, 1};
  Rasterizer r;
  r.DrawLines(canvas.Target(), NoDepthNoCull(), v, std::vector<int32_t>{0, 1}, SolidColor(white));
  r.DrawPoints(canvas.Target(), NoDepthNoCull(), v, std::vector<int32_t>{2}, SolidColor(white));
  int drawn = 0;
  for (const Color32& px : canvas.color) drawn += px.r != 0;
  EXPECT_EQ(drawn, 27 + 1);  // columns 2..28 of row 10, and the point
  EXPECT_EQ(canvas.At(2, 10).r, 255);
  EXPECT_EQ(canvas.At(28, 10).r, 255);
  EXPECT_EQ(canvas.At(7, 20).r, 255);
}

TEST(RasterizerTest, ViewportAndScissorBoundTheDraw) {
  Canvas canvas(kSize, kSize);
  RasterTarget t = canvas.Target();
  t.viewport = {8, 8, 16, 16};
  t.scissorEnabled = true;
  t.scissor = {0, 0, 16, 32};
  const std::vector<ClipVertex> v = {PixelVertex(0, 0, 0, 1, 1), PixelVertex(0, 1, 0, 1, 1), PixelVertex(1, 1, 0, 1, 1),
                                     PixelVertex(1, 0, 0, 1, 1)};
  const int32_t idx[] = {0, 1, 2, 0, 2, 3};
  const float white[4] = {1, 1, 1, 1};
  Rasterizer r;
  r.DrawTriangles(t, NoDepthNoCull(), v, idx, SolidColor(white));
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const bool expected = x >= 8 && x < 16 && y >= 8 && y < 24;
      EXPECT_EQ(canvas.At(x, y).r == 255, expected) << x << ", " << y;
    }
  }
}

// Coverage of one triangle worked out pixel by pixel: corners taken to window coordinates as the
// viewport maps them and snapped to 1/256 pixel, and a pixel centre covered when every edge
// function of the counter-clockwise triangle (y up) is positive, or zero on a top or left edge.
std::vector<bool> ReferenceCoverage(const std::vector<ClipVertex>& v, int width, int height) {
  int64_t fx[3], fy[3];
  for (int i = 0; i < 3; ++i) {
    const Vector4 p = v[static_cast<size_t>(i)].position;
    const float x = (p.x / p.w * 0.5f + 0.5f) * static_cast<float>(width);
    const float y = (p.y / p.w * 0.5f + 0.5f) * static_cast<float>(height);
    fx[i] = static_cast<int64_t>(std::nearbyint(x * 256.0f));
    fy[i] = static_cast<int64_t>(std::nearbyint(y * 256.0f));
  }
  int order[3] = {0, 1, 2};
  const int64_t area = (fx[1] - fx[0]) * (fy[2] - fy[0]) - (fy[1] - fy[0]) * (fx[2] - fx[0]);
  if (area < 0) std::swap(order[1], order[2]);
  std::vector<bool> covered(static_cast<size_t>(width * height), false);
  if (area == 0) return covered;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int64_t px = int64_t{x} * 256 + 128, py = int64_t{y} * 256 + 128;
      bool in = true;
      for (int e = 0; e < 3; ++e) {
        const int a = order[(e + 1) % 3], b = order[(e + 2) % 3];
        const int64_t dx = fx[b] - fx[a], dy = fy[b] - fy[a];
        const int64_t value = dx * (py - fy[a]) - dy * (px - fx[a]);
        const bool topLeft = dy < 0 || (dy == 0 && dx < 0);
        in = in && (value > 0 || (value == 0 && topLeft));
      }
      covered[static_cast<size_t>(y * width + x)] = in;
    }
  }
  return covered;
}

TEST(RasterizerTest, RowSpansCoverExactlyWhatEveryPixelsOwnTestCovers) {
  // Random triangles on an eighth-pixel grid (edges through pixel centres included) within the
  // target (a clipped triangle's new corners snap on their own); drawn opaque without depth (whole
  // spans filled at once) and additively (pixel by pixel), both against the pixel-by-pixel
  // reference.
  constexpr int kWidth = 64, kHeight = 48;
  uint32_t state = 12345;
  const auto next = [&state](int limit) {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(static_cast<int>(state >> 8) % (limit * 8 + 1)) / 8.0f;
  };
  const float white[4] = {1, 1, 1, 1};
  const float step[4] = {10.0f / 255.0f, 0, 0, 0};
  RasterState additive = NoDepthNoCull();
  additive.srcBlend = BlendMode::One;
  additive.dstBlend = BlendMode::One;
  for (int n = 0; n < 300; ++n) {
    const std::array<float, 6> t = {next(kWidth), next(kHeight), next(kWidth), next(kHeight), next(kWidth), next(kHeight)};
    const std::vector<ClipVertex> v = {PixelVertex(t[0], t[1], 0, kWidth, kHeight),
                                       PixelVertex(t[2], t[3], 0, kWidth, kHeight),
                                       PixelVertex(t[4], t[5], 0, kWidth, kHeight)};
    const std::vector<bool> want = ReferenceCoverage(v, kWidth, kHeight);
    const int32_t idx[] = {0, 1, 2};
    Canvas filled(kWidth, kHeight), blended(kWidth, kHeight);
    for (Color32& c : blended.color) c = Color32(0, 0, 0, 0);
    Rasterizer r;
    r.DrawTriangles(filled.Target(), NoDepthNoCull(), v, idx, SolidColor(white));
    r.DrawTriangles(blended.Target(), additive, v, idx, SolidColor(step));
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const bool expected = want[static_cast<size_t>(y * kWidth + x)];
        ASSERT_EQ(filled.At(x, y).r == 255, expected) << "triangle " << n << ", pixel " << x << ", " << y;
        ASSERT_EQ(blended.At(x, y).r == 10, expected) << "triangle " << n << ", pixel " << x << ", " << y;
      }
    }
  }
}

// The tile counts the runner was handed, draw by draw; it runs the tiles in order.
std::vector<int> gHandedTiles;
void RecordingRunner(int count, void* context, void (*body)(void*, int)) {
  gHandedTiles.push_back(count);
  RunTilesSerially(count, context, body);
}

TEST(RasterizerTest, ManySmallTrianglesAreHandedToTheRunnerAndFewAreNot) {
  // A grid of 2 x 2 pixel cells, two triangles each, over all 150 rows (5 tiles of 32): the
  // whole 200-pixel width is 15,000 triangles of 4 box pixels (32 x 15,000 + 60,000 = 540,000
  // units of work, past 262,144); a strip 16 pixels wide is 1,200 of them (43,200: drawn here).
  // Shared edges touch every pixel once, so an additive 10 leaves exactly 10 in each.
  constexpr int kW = 200, kH = 150;
  struct Case {
    const char* name;
    int columns;
    std::vector<int> handed;
  };
  const Case cases[] = {{"the whole width", kW / 2, {5}}, {"a strip", 8, {}}};
  RasterState additive = NoDepthNoCull();
  additive.srcBlend = BlendMode::One;
  additive.dstBlend = BlendMode::One;
  const float step[4] = {10.0f / 255.0f, 0, 0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ClipVertex> v;
    std::vector<int32_t> idx;
    for (int j = 0; j <= kH / 2; ++j) {
      for (int i = 0; i <= c.columns; ++i) v.push_back(PixelVertex(2.0f * i, 2.0f * j, 0, kW, kH));
    }
    const int row = c.columns + 1;
    for (int j = 0; j < kH / 2; ++j) {
      for (int i = 0; i < c.columns; ++i) {
        const int a = j * row + i;
        idx.insert(idx.end(), {a, a + 1, a + row + 1, a, a + row + 1, a + row});
      }
    }
    Canvas canvas(kW, kH);
    gHandedTiles.clear();
    SetTileRunner(&RecordingRunner);
    Rasterizer r;
    r.DrawTriangles(canvas.Target(), additive, v, idx, SolidColor(step));
    SetTileRunner(nullptr);
    EXPECT_EQ(gHandedTiles, c.handed);
    int wrong = 0;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const int want = x < 2 * c.columns ? 10 : 0;
        if (canvas.At(x, y).r != want && ++wrong <= 3) ADD_FAILURE() << "pixel " << x << ", " << y << ": " << +canvas.At(x, y).r;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(RasterizerTest, ParallelTilesGiveBitIdenticalPixels) {
  // Many overlapping blended triangles: any reordering within a pixel would show.
  std::vector<ClipVertex> v;
  std::vector<int32_t> idx;
  for (int i = 0; i < 300; ++i) {
    const float a = static_cast<float>(i) * 0.37f;
    for (int k = 0; k < 3; ++k) {
      ClipVertex c;
      const float ang = a + static_cast<float>(k) * 2.1f;
      c.position = Vector4(std::cos(ang) * 0.9f, std::sin(ang * 1.3f) * 0.9f, std::sin(a) * 0.5f, 1.0f);
      c.varyings[0] = static_cast<float>(k) / 2.0f;
      v.push_back(c);
      idx.push_back(static_cast<int32_t>(v.size() - 1));
    }
  }
  RasterState s = NoDepthNoCull();
  s.srcBlend = BlendMode::SrcAlpha;
  s.dstBlend = BlendMode::OneMinusSrcAlpha;
  FragmentStage f{nullptr, [](const void*, const float* var, float* out) { out[0] = var[0], out[1] = 1 - var[0], out[2] = 0.5f, out[3] = 0.3f; }, 1};
  Canvas serial(200, 150), parallel(200, 150);
  Rasterizer r;
  r.DrawTriangles(serial.Target(), s, v, idx, f);
  SetTileRunner([](int count, void* context, void (*body)(void*, int)) {
    ParallelFor(count, [&](int i) { body(context, i); });
  });
  r.DrawTriangles(parallel.Target(), s, v, idx, f);
  SetTileRunner(nullptr);
  EXPECT_TRUE(serial.color == parallel.color);
}

}  // namespace
}  // namespace engine::raster
