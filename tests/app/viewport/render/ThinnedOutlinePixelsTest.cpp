// The pixels of outlines long enough to be stroked along their thinned segments, against the
// pixels of the same outlines stroked edge by edge (each edge sent as a group of its own), and
// outlines that could trip the thinning drawn safely.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "app/viewport/render/ObservationOverlays.h"
#include "tests/app/viewport/render/ViewRenderTestSupport.h"

namespace appweave {
namespace {

using engine::Color32;
using test_support::MakePicture;
using test_support::Near;

// The picture is the target's size, so picture pixels are target pixels.
constexpr int kWidth = 1440;
constexpr int kHeight = 1080;
constexpr double kPi = 3.14159265358979323846;
// The outline is 0.006 x 1080 = 6.48 pixels wide: 3.24 either side of the outline.
constexpr double kHalfWidth = 3.24;
constexpr double kTolerance = ObservationOverlays::kOutlineTolerancePixels;
constexpr double kEdgeSlack = 0.01;  // pixels: a pixel centre this near a stroke's side may go either way
constexpr int kTolByte = 2;
const Color32 kBackground(60, 60, 60, 255);
const Color32 kContourGray(128, 128, 128, 255);

std::string Floats(const std::vector<float>& values) {
  std::string bytes(values.size() * 4, '\0');
  std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

// n points round (720, 540) at radius r(angle), x then y.
template <typename Radius>
std::vector<float> Round(int n, Radius radius, double yScale = 1.0) {
  std::vector<float> floats;
  for (int i = 0; i < n; ++i) {
    const double a = 2.0 * kPi * i / n;
    const double r = radius(i, a);
    floats.push_back(static_cast<float>(720.0 + r * std::cos(a)));
    floats.push_back(static_cast<float>(540.0 + yScale * r * std::sin(a)));
  }
  return floats;
}

std::vector<float> Circle(int n) {
  return Round(n, [](int, double) { return 100.0; });
}

// A person's outline as the frame bench draws it: 7 bulges, every radius off by up to 6 pixels,
// so that it goes back and forth across itself all along.
std::vector<float> Noisy(int n) {
  std::uint32_t state = 12345u;
  return Round(
      n,
      [&state](int, double a) {
        state = state * 1664525u + 1013904223u;
        const double random = static_cast<double>(state >> 8) / 16777216.0 * 2.0 - 1.0;
        return 150.0 + 25.0 * std::sin(7.0 * a) + 6.0 * random;
      },
      2.5);
}

class ThinnedOutlinePixelsTest : public test_support::ViewRenderFixture {
 protected:
  // Which target pixels (rows from the bottom) the outline of these points covers: as one group,
  // or with every edge a group of its own, drawn edge by edge: as many as the frame's budget of
  // exact outlines holds a frame, the frames' pixels put together.
  std::vector<std::uint8_t> Covered(const std::vector<float>& floats, bool edgeByEdge) {
    const std::uint32_t n = static_cast<std::uint32_t>(floats.size() / 2);
    if (!edgeByEdge) {
      link::ObjsFrame frame;
      link::ObjEntry& entry = *frame.add_objs();
      entry.mutable_contour()->set_point_count(n);
      entry.mutable_contour()->set_contour_points(Floats(floats));
      return Draw(frame);
    }
    constexpr std::uint32_t kEdgesAFrame = ObservationOverlays::kExactOutlinePointsPerFrame / 2;
    std::vector<std::uint8_t> covered(static_cast<size_t>(kWidth) * kHeight, 0);
    for (std::uint32_t first = 0; first < n; first += kEdgesAFrame) {
      link::ObjsFrame frame;
      link::ObjEntry& entry = *frame.add_objs();
      std::vector<float> pairs;
      for (std::uint32_t i = first; i < std::min(n, first + kEdgesAFrame); ++i) {
        const std::uint32_t j = (i + 1) % n;
        pairs.insert(pairs.end(), {floats[2 * i], floats[2 * i + 1], floats[2 * j], floats[2 * j + 1]});
        entry.mutable_contour()->add_part_sizes(2);
      }
      entry.mutable_contour()->set_point_count(static_cast<std::uint32_t>(pairs.size() / 2));
      entry.mutable_contour()->set_contour_points(Floats(pairs));
      const std::vector<std::uint8_t> part = Draw(frame);
      for (size_t k = 0; k < covered.size(); ++k) covered[k] |= part[k];
    }
    return covered;
  }
  std::vector<std::uint8_t> Draw(const link::ObjsFrame& frame) {
    picture_ = MakePicture(kWidth, kHeight, kBackground);
    renderer_->RenderViews(&picture_, &frame, false, {});
    const engine::PixelView view = Target()->SampleView();
    std::vector<std::uint8_t> covered(static_cast<size_t>(kWidth) * kHeight, 0);
    for (size_t i = 0; i < covered.size(); ++i) {
      if (Near(view.pixels[i], kContourGray, kTolByte)) {
        covered[i] = 1;
      } else {
        EXPECT_TRUE(Near(view.pixels[i], kBackground, kTolByte)) << "pixel " << i << " is neither";
      }
    }
    return covered;
  }
  static double FromCentre(size_t i) {
    return std::hypot(static_cast<double>(i % kWidth) + 0.5 - 720.0, static_cast<double>(i / kWidth) + 0.5 - 540.0);
  }

  CameraImageItem picture_;
};

// A 65,536-point circle of radius 100 pixels. Its edges' quads together cover the ring between
// radii 96.76 and 103.24 (but for wedges thousandths of a pixel wide); drawn one by one, each a
// sliver 0.01 pixel wide, the rasteriser's 1/256-pixel steps leave about a quarter of the ring's
// pixels out. The thinned segments lie within 0.5 pixel of the circle, so the sides of their
// stroke move by at most that: every pixel that differs from the ring has its centre within 0.5
// pixel of a side, and they are at most the area of 0.5 pixel along both sides,
// 0.5 x 2 pi (96.76 + 103.24) = 628, of the ring's 2 pi x 100 x 6.48 = 4,072.
TEST_F(ThinnedOutlinePixelsTest, ACircleCoversTheRingItsEdgesCover) {
  const std::vector<std::uint8_t> thinned = Covered(Circle(65536), false);
  size_t differing = 0, astray = 0;
  for (size_t i = 0; i < thinned.size(); ++i) {
    const double fromSide = std::fabs(FromCentre(i) - 100.0) - kHalfWidth;  // negative inside the ring
    const std::uint8_t ring = fromSide < 0.0 ? 1 : 0;
    if (thinned[i] == ring) continue;
    ++differing;
    if (std::fabs(fromSide) > kTolerance + kEdgeSlack) ++astray;
  }
  EXPECT_EQ(astray, 0u) << "pixels that differ away from the ring's sides";
  EXPECT_LE(differing, 628u);
  RecordProperty("differing_pixels", static_cast<int>(differing));
}

// The bench's 65,536-point outline that goes back and forth across itself: the thinned stroke
// only moves the sides of the edge-by-edge one, by at most 0.5 pixel, so every pixel that differs
// has a neighbour (of the 8) the edge-by-edge stroke gives its thinned value, and they are at most
// half the pixels on the edge-by-edge stroke's sides (those whose centre lies within 0.5 pixel).
TEST_F(ThinnedOutlinePixelsTest, AnOutlineCrossingItselfKeepsItsBand) {
  const std::vector<float> noisy = Noisy(65536);
  const std::vector<std::uint8_t> thinned = Covered(noisy, false);
  const std::vector<std::uint8_t> full = Covered(noisy, true);
  const auto at = [&](const std::vector<std::uint8_t>& c, int x, int y) {
    return x >= 0 && x < kWidth && y >= 0 && y < kHeight ? c[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)]
                                                           : std::uint8_t{0};
  };
  size_t differing = 0, sides = 0, astray = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::uint8_t want = at(full, x, y), got = at(thinned, x, y);
      bool side = false, near = false;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          if ((dx != 0) != (dy != 0) && at(full, x + dx, y + dy) != want) side = true;
          if (at(full, x + dx, y + dy) == got) near = true;
        }
      }
      sides += side ? 1 : 0;
      if (got == want) continue;
      ++differing;
      if (!near) ++astray;
    }
  }
  EXPECT_EQ(astray, 0u) << "pixels that differ away from the stroke's sides";
  EXPECT_LE(differing, sides / 2) << "of " << sides << " pixels on the sides";
  RecordProperty("differing_pixels", static_cast<int>(differing));
  RecordProperty("side_pixels", static_cast<int>(sides));
}

// Outlines past the thinning's size whose points are repeated, all on one pixel, not numbers or
// infinite, or fewer than their count says: drawn without reaching past where their points are.
TEST_F(ThinnedOutlinePixelsTest, DegenerateOutlinesDrawSafely) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Every 1,000th point of the circle is not a number, the one after it infinite.
  std::vector<float> broken = Circle(65536);
  for (size_t i = 0; i + 3 < broken.size(); i += 2000) broken[i] = nan, broken[i + 3] = inf;
  std::vector<float> shortOfCount = Circle(65536);
  shortOfCount.resize(shortOfCount.size() - 2);
  struct Case {
    const char* what;
    std::vector<float> floats;
    std::uint32_t count;
    double reach;  // pixels changed lie within this distance of radius 100 round (720, 540) ...
    double radius;
    size_t minCovered;
  };
  const Case cases[] = {
      {"one point repeated", std::vector<float>(2 * 65536, 300.5f), 65536, 0.0, 0.0, 0},
      {"all on one pixel",
       Round(65536, [](int i, double) { return 0.4 * std::sin(0.37 * i); }), 65536, kHalfWidth + 1.0, 0.0, 1},
      {"not numbers and infinities along a circle", broken, 65536, kHalfWidth + kTolerance + kEdgeSlack, 100.0, 3900},
      {"fewer points than the count", shortOfCount, 65536, 0.0,
       0.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    link::ObjsFrame frame;
    link::ObjEntry& entry = *frame.add_objs();
    entry.set_obj_id(9);
    entry.mutable_contour()->set_point_count(c.count);
    entry.mutable_contour()->set_contour_points(Floats(c.floats));
    const std::vector<std::uint8_t> covered = Draw(frame);
    size_t count = 0, astray = 0;
    for (size_t i = 0; i < covered.size(); ++i) {
      if (covered[i] == 0) continue;
      ++count;
      if (std::fabs(FromCentre(i) - c.radius) > c.reach) ++astray;
    }
    EXPECT_EQ(astray, 0u);
    EXPECT_GE(count, c.minCovered);
    if (c.minCovered == 0) {
      EXPECT_EQ(count, 0u);
    }
  }
  EXPECT_TRUE(log_.Contains(engine::LogType::Log, "Contour of object 9 skipped: points 65536, floats 131070"));
}

}  // namespace
}  // namespace appweave
