// Screen-space drawing, read back from the GL call log as screen pixels (through the camera).
#include "app/viewport/gldraw/GlDrawScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/viewport/gldraw/GlDrawBatch.h"
#include "app/viewport/gldraw/GlDrawPalette.h"
#include "app/viewport/gldraw/GlDrawScreenGraphs.h"
#include "app/viewport/gldraw/GlDrawScreenWidgets.h"
#include "app/viewport/gldraw/GlDrawState.h"
#include "platform/engine/base/Screen.h"
#include "platform/engine/core/GameObject.h"
#include "tests/app/viewport/GlDrawTestSupport.h"

namespace appweave {
namespace {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

// Points go from screen to world and back through the camera in floats, so pixels are compared
// with a small tolerance.
constexpr float kTolPx = 0.02f;
constexpr Color kBack = GlDrawPalette::DarkGrey;
constexpr Color kLine = GlDrawPalette::Cyan;

// Starts with a batch open on a 1920 × 1080 screen. The kit places screen shapes in the world in
// front of the camera, so the helpers project the logged vertices back to pixels, with y counted
// from the bottom. Positions and sizes passed to the kit are shares of the screen, and boxes are
// given by their centre.
class GlDrawScreenTest : public test_support::GlDrawInBatchFixture {
 protected:
  // The logged vertices as screen pixels; every one just beyond the near clip plane.
  std::vector<Vector2> Pixels() const {
    std::vector<Vector2> out;
    for (const Vector3& v : Vertices()) {
      const Vector3 p = camera_->WorldToScreenPoint(v);
      // Checked here so that every test reading pixels also verifies the depth; a vertex nearer
      // than the clip plane would be cut away.
      EXPECT_NEAR(p.z, camera_->nearClipPlane() + 0.001f, 1e-4f);
      out.emplace_back(p.x, p.y);
    }
    return out;
  }
  // The bounds (min x, min y, max x, max y) of vertices first .. first + count − 1.
  std::vector<float> Bounds(size_t first, size_t count) const {
    const std::vector<Vector2> px = Pixels();
    std::vector<float> b = {1e9f, 1e9f, -1e9f, -1e9f};
    // Stops at the end of the log. If vertices are missing altogether, the ±1e9 start values
    // remain and the comparison fails instead of reading out of range.
    for (size_t i = first; i < first + count && i < px.size(); ++i) {
      b[0] = std::min(b[0], px[i].x), b[1] = std::min(b[1], px[i].y);
      b[2] = std::max(b[2], px[i].x), b[3] = std::max(b[3], px[i].y);
    }
    return b;
  }
  static void ExpectPixel(Vector2 got, Vector2 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, kTolPx) << what;
    EXPECT_NEAR(got.y, want.y, kTolPx) << what;
  }
  static void ExpectBounds(const std::vector<float>& got, const std::vector<float>& want, const std::string& what) {
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], kTolPx) << what << " #" << i;
  }
};

TEST_F(GlDrawScreenTest, ARectangleCoversItsShareOfTheScreenStartingBottomRight) {
  GlDrawScreenRect(Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), kBack);
  // Half of 1920 × 1080 is 960 × 540, centred on (960, 540): x from 480 to 1440, y from 270 to
  // 810.
  ExpectBounds(Bounds(0, 4), {480, 270, 1440, 810}, "rect");
  ExpectPixel(Pixels()[0], Vector2(1440, 270), "first vertex");
  // The opening mode change logs End, SetPass and Begin, so index 2 is the Begin that carries the
  // mode.
  EXPECT_EQ(engine::GL::callLog()[2].mode, 7);  // quads
}

TEST_F(GlDrawScreenTest, AFramesBarsAreEquallyThickOutsideTheBox) {
  // The thickness is a share of the screen width in both directions: 0.01 × 1920 = 19.2 pixels.
  // Taking the height for the horizontal bars would make them 10.8.
  GlDrawScreenFrame(Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), 0.01f, kLine);
  ExpectBounds(Bounds(0, 4), {460.8f, 270, 480, 810}, "left");
  ExpectBounds(Bounds(4, 4), {1440, 270, 1459.2f, 810}, "right");
  // The bottom and top bars extend over the side bars' width, from 460.8 to 1459.2, and so fill
  // the corners.
  ExpectBounds(Bounds(8, 4), {460.8f, 250.8f, 1459.2f, 270}, "bottom");
  ExpectBounds(Bounds(12, 4), {460.8f, 810, 1459.2f, 829.2f}, "top");
}

TEST_F(GlDrawScreenTest, AThickLineIsAQuadAcrossItOfItsWidthInScreenWidths) {
  GlDrawEnd();
  engine::Screen::SetResolution(1000, 600);  // before the batch, which takes the camera's view
  GlDrawBegin();
  engine::GL::ClearCallLog();
  // 0.01 of the 1000 pixel width is 10 pixels, 5 to each side of y = 300.
  GlDrawScreenThickLine(Vector2(0.25f, 0.5f), Vector2(0.75f, 0.5f), 0.01f, kLine);
  const std::vector<Vector2> px = Pixels();
  ASSERT_EQ(px.size(), 4u);
  ExpectPixel(px[0], Vector2(250, 295), "A − o");
  ExpectPixel(px[1], Vector2(250, 305), "A + o");
  ExpectPixel(px[2], Vector2(750, 305), "B + o");
  ExpectPixel(px[3], Vector2(750, 295), "B − o");
  engine::GL::ClearCallLog();
  // The width shrinks from 0.02, which is 20 pixels or ±10 around x = 500, to zero, so the far end
  // is a single point.
  GlDrawScreenTaperedLine(Vector2(0.5f, 0.25f), Vector2(0.5f, 0.75f), 0.02f, 0.0f, kLine);
  const std::vector<Vector2> tapered = Pixels();
  ExpectPixel(tapered[0], Vector2(510, 150), "start − o1");  // the quarter turn of up is −x
  ExpectPixel(tapered[1], Vector2(490, 150), "start + o1");
  ExpectPixel(tapered[2], Vector2(500, 450), "end");
}

TEST_F(GlDrawScreenTest, ALineGraphPlotsValuesAcrossTheBoxAndClampsThem) {
  const std::vector<float> values = {0, 5, 10};
  GlDrawScreenGraph(values, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), 0, 10, kBack, kLine);
  // The background, then two segments from (0, 0) to (0.5, 0.5) to (1, 1) of the box.
  const std::vector<Vector2> px = Pixels();
  // Four background vertices and two per segment. The middle value ends one segment and starts the
  // next, so it appears twice, at 5 and 6.
  ASSERT_EQ(px.size(), 8u);
  ExpectPixel(px[4], Vector2(480, 270), "first point");
  ExpectPixel(px[5], Vector2(960, 540), "second point");
  ExpectPixel(px[7], Vector2(1440, 810), "third point");
  engine::GL::ClearCallLog();
  // The range is empty here, with 3 as both ends, and positions must still be finite: 0 lies below
  // it and goes to the bottom, 5 and 10 lie above it and go to the top.
  GlDrawScreenGraph(values, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), 3, 3, kBack, kLine);  // 0, 1, 1 after clamping
  const std::vector<Vector2> flat = Pixels();
  ExpectPixel(flat[4], Vector2(480, 270), "0 stays at the bottom");
  ExpectPixel(flat[5], Vector2(960, 810), "5 clamped to the top");
  ExpectPixel(flat[7], Vector2(1440, 810), "10 clamped to the top");
}

TEST_F(GlDrawScreenTest, TooFewValuesDrawTheBackgroundAndFrameOnly) {
  // A segment needs two values, so a single one leaves 4 background vertices and 4 × 4 for the
  // frame.
  const std::vector<float> one = {4};
  GlDrawScreenGraph(one, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), 0, 10, 0.01f, kBack, kLine, 0.01f, kLine);
  EXPECT_EQ(Pixels().size(), 20u);  // background and four frame bars
  engine::GL::ClearCallLog();
  GlDrawScreenBars({}, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), 0, 10, kBack, kLine);
  EXPECT_EQ(Pixels().size(), 4u);
}

TEST_F(GlDrawScreenTest, BarsStandOnZeroWithinTheRangeAndASingleBarAtTheMiddle) {
  const std::vector<float> values = {-1, 0.5f, 1};
  // With a range of -1 to 1, zero falls at mid-height. The value 0.5 is at (0.5 + 1) / 2 = 0.75 of
  // the box: 270 + 405 = 675.
  GlDrawScreenBars(values, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), -1, 1, kBack, kLine);
  std::vector<Vector2> px = Pixels();
  // Without a width a bar is a line of two vertices: 4 + 3 × 2.
  ASSERT_EQ(px.size(), 10u);
  // Each bar from the middle of the box (y 540) to its value.
  ExpectPixel(px[4], Vector2(480, 540), "bar 0 foot"), ExpectPixel(px[5], Vector2(480, 270), "bar 0 top");
  ExpectPixel(px[6], Vector2(960, 540), "bar 1 foot"), ExpectPixel(px[7], Vector2(960, 675), "bar 1 top");
  ExpectPixel(px[8], Vector2(1440, 540), "bar 2 foot"), ExpectPixel(px[9], Vector2(1440, 810), "bar 2 top");

  engine::GL::ClearCallLog();
  const std::vector<float> single = {1};
  // A single bar has no neighbours to spread between, so it goes to the middle. Its value 1 of 2
  // gives half of the 540 pixel height.
  GlDrawScreenBars(single, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), 0, 2, 0.01f, kBack, kLine);
  px = Pixels();
  // With a width a bar becomes a quad of four vertices instead of a two-vertex line.
  ASSERT_EQ(px.size(), 8u);
  // A thick bar 19.2 px wide standing at the box's middle, from its bottom to half its height.
  ExpectBounds(Bounds(4, 4), {950.4f, 270, 969.6f, 540}, "single bar");

  // Thick bars are inset by their width: the first at w of the box.
  engine::GL::ClearCallLog();
  GlDrawScreenBars(values, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), -1, 1, 0.1f, kBack, kLine);
  const std::vector<float> first = Bounds(4, 4);
  // Compares the bar's centre, 480 + 96 = 576, which holds whatever the bar's own width is.
  EXPECT_NEAR((first[0] + first[2]) / 2, 480 + 0.1f * 960, kTolPx);
}

TEST_F(GlDrawScreenTest, SeriesAndBarsWithoutAColourAreLeftOut) {
  // Three series against two colours: the third has no partner and is skipped rather than read
  // past the end of the colours.
  const std::vector<std::vector<float>> series = {{0, 1}, {1, 0}, {0, 0}};
  const std::vector<Color> two = {GlDrawPalette::Red, GlDrawPalette::Blue};
  GlDrawScreenGraphs(series, two, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), 0, 1, kBack);
  EXPECT_EQ(Pixels().size(), 4u + 2 + 2);
  engine::GL::ClearCallLog();
  const std::vector<float> values = {1, 2, 3};
  GlDrawScreenBars(values, two, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), 0, 3, kBack);
  EXPECT_EQ(Pixels().size(), 4u + 2 + 2);
  std::vector<Color> colors;
  for (const auto& c : engine::GL::callLog()) {
    if (c.kind == engine::GLCall::Kind::Color) colors.push_back(c.color);
  }
  // Each colour drawn is logged, so this also shows that the first two bars take their colours in
  // order after the background.
  EXPECT_EQ(colors, (std::vector<Color>{kBack, GlDrawPalette::Red, GlDrawPalette::Blue}));
}

TEST_F(GlDrawScreenTest, ProgressFillsFromTheLeftAndSlidersKeepTheirHandlesInsideForValuesToOne) {
  // The value 1.4 is clamped to a full bar. The frame comes first and emits its 16 vertices even
  // at zero thickness, so the fill starts at index 16.
  GlDrawScreenProgress(Vector2(0.5f, 0.5f), Vector2(0.5f, 0.1f), 0.0f, kLine, 1.4f, kBack);
  ExpectBounds(Bounds(16, 4), {480, 486, 1440, 594}, "full");
  engine::GL::ClearCallLog();
  GlDrawScreenProgress(Vector2(0.5f, 0.5f), Vector2(0.5f, 0.1f), 0.0f, kLine, 0.25f, kBack);
  // A quarter of the 960 pixel box is 240, so the fill ends at 480 + 240 = 720.
  ExpectBounds(Bounds(16, 4), {480, 486, 720, 594}, "a quarter");
  engine::GL::ClearCallLog();
  GlDrawScreenSliderX(Vector2(0.5f, 0.5f), Vector2(0.5f, 0.1f), 0.0f, kLine, 1.0f, 0.05f, kBack);
  // The handle is 0.05 × 1920 = 96 pixels wide. At value 1 its right edge meets the box's, so the
  // travel is the box width less the handle.
  ExpectBounds(Bounds(16, 4), {1344, 486, 1440, 594}, "value 1 at the right edge");
  engine::GL::ClearCallLog();
  // Unlike the progress bar, the slider does not clamp its value, so the handle leaves the box.
  GlDrawScreenSliderX(Vector2(0.5f, 0.5f), Vector2(0.5f, 0.1f), 0.0f, kLine, 1.4f, 0.05f, kBack);
  EXPECT_GT(Bounds(16, 4)[2], 1440.0f);  // beyond the right edge
  engine::GL::ClearCallLog();
  GlDrawScreenSliderY(Vector2(0.5f, 0.5f), Vector2(0.1f, 0.5f), 0.0f, kLine, 0.0f, 0.1f, kBack);
  // The vertical handle is measured against the screen height: 0.1 × 1080 = 108 pixels, from 270
  // to 378.
  ExpectBounds(Bounds(16, 4), {864, 270, 1056, 378}, "value 0 at the bottom");
}

TEST_F(GlDrawScreenTest, ADialTurnsClockwiseFromUpAndAStickDotSitsAtItsOffset) {
  // 450 degrees is a full turn plus 90, which points the hand right and shows that angles beyond
  // 360 wrap round.
  GlDrawScreenDial(Vector2(0.5f, 0.5f), 0.1f, kBack, 450.0f, 1.0f, kLine);
  const std::vector<Vector2> px = Pixels();
  // A fan of 59 triangles, then the hand: from the centre, 0.1 · 1080 = 108 px to the right.
  ASSERT_EQ(px.size(), 59u * 3 + 4);
  // The hand is a tapered line: its first two vertices straddle the centre, and their midpoint is
  // the foot.
  ExpectPixel((px[177] + px[178]) * 0.5f, Vector2(960, 540), "hand foot");
  ExpectPixel(px[179], Vector2(1068, 540), "hand tip");
  EXPECT_NEAR((px[177] - px[178]).magnitude(), 0.02f * 1920, kTolPx);
  // The disc is 0.1 · 1920 px across (in x its widest points are at 84° and 96°: 12° steps).
  const float wide = std::sin(84.0f * 0.01745329f);
  ExpectBounds(Bounds(0, 177), {960 - 96 * wide, 444, 960 + 96 * wide, 636}, "disc");

  engine::GL::ClearCallLog();
  // The dot's fan follows the 177 vertices of the background disc. A full offset moves it 0.1 ×
  // 1080 = 108 pixels to x = 1068, and its radius is a tenth of the disc's 96.
  GlDrawScreenStickIndicator(Vector2(0.5f, 0.5f), 0.1f, Vector2(1, 0), kBack, kLine);
  ExpectBounds(Bounds(177, 177), {1068 - 9.6f * wide, 540 - 9.6f, 1068 + 9.6f * wide, 540 + 9.6f}, "dot");
}

TEST_F(GlDrawScreenTest, NothingIsDrawnInABatchOfAnotherCameraNorOutsideABatch) {
  GlDrawEnd();
  const engine::Ref<engine::Camera> other = MakeCamera(Vector3(0, 0, -5), false);
  // GlDrawBegin binds the current camera, so this batch belongs to the second camera while camera_
  // stays the main one.
  engine::Camera::SetCurrent(other.get());
  GlDrawBegin();
  engine::Camera::SetCurrent(nullptr);
  const size_t before = InfoCount();
  engine::GL::ClearCallLog();
  GlDrawScreenRect(Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), kBack);
  GlDrawScreenDisc(Vector2(0.5f, 0.5f), 0.1f, kBack);
  EXPECT_EQ(Trace(), "");
  EXPECT_EQ(InfoCount(), before);  // silently
  GlDrawEnd();
  // No batch: with a main camera, the camera check turns it away first (silently); without
  // one, the batch check does (logged).
  GlDrawScreenLine(Vector2(0, 0), Vector2(1, 1), kLine);
  EXPECT_EQ(InfoCount(), before);
  // Removing the main camera lets the call get past the camera check and reach the batch check,
  // which logs.
  engine::Object::DestroyImmediate(camera_->gameObject());
  GlDrawScreenLine(Vector2(0, 0), Vector2(1, 1), kLine);
  EXPECT_EQ(InfoCount(), before + 1);
  EXPECT_EQ(Trace(), "");
}

TEST_F(GlDrawScreenTest, ScreenRectanglesInPixels) {
  // x and width scale with 1920 and y and height with 1080: 0.25 gives 480 across but 270 down.
  EXPECT_EQ(GlScreenRectToPixels(0.25f, 0.5f, 0.5f, 0.25f), engine::Rect(480, 540, 960, 270));
}

}  // namespace
}  // namespace appweave
