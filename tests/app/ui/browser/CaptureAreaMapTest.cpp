// The capture area map on a 500 px map element (100 px a metre, the centre at (250, 250)): its
// metrics, the limits a drag is held to, the hit test's reach, the dashed line, the drawing's
// highlight and its picture beyond the top point, and drags made with the mouse, one input change
// a frame.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/foundation/NamedColorTable.h"
#include "app/ui/browser/CaptureAreaMapImage.h"
#include "app/ui/browser/CaptureAreaMapPrimitives.h"
#include "platform/engine/ui/Cursor.h"
#include "platform/engine/ui/DisplayList.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/UiRasterizer.h"
#include "tests/app/ui/browser/SetupPagesTestSupport.h"

namespace appweave::browser {
namespace {

constexpr float kTolM = 1e-4f;   // metres
constexpr float kTolPx = 1e-3f;  // pixels

using engine::Vector2;

// The usage event of an area drag that changed only the width (the depth stays 3.0 m).
TelemetryProperties WidthChange(const std::string& before, const std::string& after) {
  return TelemetryProperties{{"setting", std::string("area")},
                             {"previous", std::vector<std::string>{"width=" + before, "depth=3.0"}},
                             {"value", std::vector<std::string>{"width=" + after, "depth=3.0"}}};
}

void ExpectArea(const AreaRect& got, const AreaRect& want) {
  EXPECT_NEAR(got.XMin, want.XMin, kTolM);
  EXPECT_NEAR(got.YMin, want.YMin, kTolM);
  EXPECT_NEAR(got.XMax, want.XMax, kTolM);
  EXPECT_NEAR(got.YMax, want.YMax, kTolM);
  EXPECT_NEAR(got.OriginY, want.OriginY, kTolM);
}

using CaptureAreaMapTest = CaptureAreaPageTest;

TEST_F(CaptureAreaMapTest, MetricsFollowTheMapElement) {
  EXPECT_NEAR(page->MapScale(), 100.0f, kTolPx);
  EXPECT_NEAR(page->MapOrigin().x, 250.0f, kTolPx);
  EXPECT_NEAR(page->MapOrigin().y, 250.0f, kTolPx);
  // Map y grows downwards on screen: (1, 2) lies right of and below the centre.
  EXPECT_NEAR(page->ToElement(Vector2(1.0f, 2.0f)).x, 350.0f, kTolPx);
  EXPECT_NEAR(page->ToElement(Vector2(1.0f, 2.0f)).y, 450.0f, kTolPx);
  // 500 px x 0.05 is above the sheet's font size; the line is 500 x 0.004.
  EXPECT_NEAR(page->LabelFontSize(), 25.0f, kTolPx);
  EXPECT_NEAR(page->LineWidth(), 2.0f, kTolPx);
  // Built from the service's default record: the 3 m square around the origin.
  ExpectArea(page->Area, AreaRect{-1.5f, -1.5f, 1.5f, 1.5f, 0.0f});
  EXPECT_EQ(ground->Ground, Vector2(0.0f, 0.0f));
  const std::vector<engine::Vector3> outlinePoints = outline->GetPoints();
  ASSERT_EQ(outlinePoints.size(), 4u);
  // (XMin, YMax) first, as the world point (-x, 0, y).
  EXPECT_EQ(outlinePoints[0], engine::Vector3(1.5f, 0.0f, 1.5f));
  EXPECT_EQ(outlinePoints[2], engine::Vector3(-1.5f, 0.0f, -1.5f));
}

TEST_F(CaptureAreaMapTest, DragsAreHeldAroundTheOriginAndInsideTheMap) {
  struct Case {
    const char* name;
    AreaRect start;
    int handle;
    Vector2 delta;
    AreaRect want;
  };
  const AreaRect square{-1.5f, -1.5f, 1.5f, 1.5f, 0.0f};
  const Case cases[] = {
      {"left edge to x = -3 stops at the map", square, 6, {-1.5f, 0.0f}, {-2.5f, -1.5f, 1.5f, 1.5f, 0.0f}},
      {"left edge to x = 0.2 stops 0.5 m from the origin", square, 6, {1.7f, 0.0f}, {-0.5f, -1.5f, 1.5f, 1.5f, 0.0f}},
      {"top edge to 2.1 with the origin at 1.8 stops at 2.3", {-1.5f, -0.5f, 1.5f, 2.5f, 1.8f}, 9, {0.0f, -0.4f},
       {-1.5f, -0.5f, 1.5f, 2.3f, 1.8f}},
      {"bottom edge with the origin at 1.8 reaches -0.7 at the lowest", {-1.5f, -0.5f, 1.5f, 2.5f, 1.8f}, 7,
       {0.0f, -2.0f}, {-1.5f, -0.7f, 1.5f, 2.5f, 1.8f}},
      {"origin to 2.4 stops at 2, the top at the map's edge", square, 5, {0.0f, 2.4f}, {-1.5f, -0.5f, 1.5f, 2.5f, 2.0f}},
      {"a corner moves two bounds", square, 3, {0.3f, 0.2f}, {-1.5f, -1.5f, 1.8f, 1.7f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    page->Area = c.start;
    page->ApplyDrag(c.delta, c.handle, c.start);
    ExpectArea(page->Area, c.want);
  }
  // Edge and corner updates count apart from origin updates.
  EXPECT_EQ(page->EdgeDragTicks, 5);
  EXPECT_EQ(page->OriginDragTicks, 1);
}

TEST_F(CaptureAreaMapTest, HitTestReachesHandlesThenTheOriginCircleThenEdges) {
  page->Area = AreaRect{-1.5f, -1.5f, 1.5f, 1.5f, 0.0f};
  // Corner 1 is at (100, 100), on the bottom edge (YMin, element y 100).
  EXPECT_EQ(page->HitTest(Vector2(113.0f, 100.0f)), 1);
  EXPECT_EQ(page->HitTest(Vector2(115.0f, 100.0f)), 7);   // past 14 px: the edge under it
  EXPECT_EQ(page->HitTest(Vector2(85.0f, 100.0f)), 0);    // outside: 15 px from the edge's end
  EXPECT_EQ(page->HitTest(Vector2(290.0f, 250.0f)), 5);   // 40 px: inside the 0.5 m circle
  EXPECT_EQ(page->HitTest(Vector2(300.0f, 250.0f)), 5);   // its rim
  EXPECT_EQ(page->HitTest(Vector2(200.0f, 180.0f)), 0);
  EXPECT_EQ(page->HitTest(Vector2(408.0f, 300.0f)), 8);   // 8 px right of the right edge
}

// The painter's path commands of one primitive on the map element.
class PrimitiveRecorder {
 public:
  explicit PrimitiveRecorder(CaptureAreaPanel& panel) : context_(panel.MapElement(), list_), panel_(panel) {
    panel.DrawContext = &context_;
  }
  ~PrimitiveRecorder() { panel_.DrawContext = nullptr; }
  const engine::DisplayList& list() const { return list_; }

 private:
  engine::DisplayList list_;
  engine::MeshGenerationContext context_;
  CaptureAreaPanel& panel_;
};

TEST_F(CaptureAreaMapTest, DashedLinesDrawFifteenCentimetreDashesCutAtTheEnd) {
  PrimitiveRecorder recorder(*page);
  const MapDrawRecord record{Vector2(0.0f, 0.0f), 100.0f, page.get(), 1.0f, 0};
  record.DashedLine(Vector2(0.0f, 0.0f), Vector2(0.4f, 0.0f));
  const auto& c = recorder.list().commands;
  ASSERT_EQ(c.size(), 6u);
  EXPECT_EQ(c[0].op, engine::PaintOp::BeginPath);
  const float want[4][2] = {{0.0f, 0.0f}, {15.0f, 0.0f}, {30.0f, 0.0f}, {40.0f, 0.0f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(c[1 + i].op, i % 2 == 0 ? engine::PaintOp::MoveTo : engine::PaintOp::LineTo);
    EXPECT_NEAR(c[1 + i].v[0], want[i][0], kTolPx) << i;
    EXPECT_NEAR(c[1 + i].v[1], want[i][1], kTolPx) << i;
  }
  EXPECT_EQ(c[5].op, engine::PaintOp::Stroke);
  // A line of length 0 strokes an empty path.
  record.DashedLine(Vector2(1.0f, 1.0f), Vector2(1.0f, 1.0f));
  ASSERT_EQ(c.size(), 8u);
  EXPECT_EQ(c[6].op, engine::PaintOp::BeginPath);
  EXPECT_EQ(c[7].op, engine::PaintOp::Stroke);
}

// The stroke states of the map's drawing, in drawing order.
std::vector<engine::PaintState> Strokes(engine::VisualElement& map) {
  engine::MeshGenerationContext::Regenerate(map);
  std::vector<engine::PaintState> out;
  for (const auto& c : map.displayList().commands) {
    if (c.op == engine::PaintOp::Stroke) out.push_back(map.displayList().states[static_cast<std::size_t>(c.index)]);
  }
  return out;
}

TEST_F(CaptureAreaMapTest, TheDraggedOrElseHoveredHandleIsDrawnHighlightedWithItsGuideLines) {
  const engine::Color highlight = NamedColorTable::AreaHandleHighlight();
  const engine::Color white(1, 1, 1, 1);
  // 5 arrow lines, 10 grid lines, 4 border lines, the edges 6, 9, 8, 7, then the origin circle.
  constexpr std::size_t kRightEdge = 21;
  constexpr std::size_t kBase = 24;
  std::vector<engine::PaintState> s = Strokes(Map());
  ASSERT_EQ(s.size(), kBase);
  for (std::size_t i = 19; i < 23; ++i) {
    EXPECT_EQ(s[i].strokeColor, white) << i;
    EXPECT_NEAR(s[i].lineWidth, 2.0f, kTolPx) << i;
  }
  page->HoveredHandle = 8;
  s = Strokes(Map());
  ASSERT_EQ(s.size(), kBase + 1);  // only the horizontal guide line
  EXPECT_EQ(s[kRightEdge].strokeColor, highlight);
  EXPECT_NEAR(s[kRightEdge].lineWidth, 4.0f, kTolPx);
  EXPECT_EQ(s[kRightEdge + 1].strokeColor, white);
  // A dragged corner wins over the hovered origin: both guide lines, a plain circle.
  page->ActiveHandle = 3;
  page->HoveredHandle = 5;
  s = Strokes(Map());
  ASSERT_EQ(s.size(), kBase + 2);
  EXPECT_EQ(s[23].strokeColor, white);
  EXPECT_NEAR(s[23].lineWidth, 2.0f, kTolPx);
  page->ActiveHandle = 0;
  page->HoveredHandle = 0;
}

// The picture fills the 1 m square beyond the top point, which the map draws below its element
// (map y runs down the screen): element x 200..300, y 600..700 (the top point at y 500, 100 px a
// metre). Its 32 texels span 3.125 px each: the lens at the square's centre, the body 30 px right
// of it and 15 px lower left, and nothing of the picture beside the square.
TEST_F(CaptureAreaMapTest, ThePictureBeyondTheTopPointIsDrawnFromItsTexture) {
  page->BelowMapImage = CaptureAreaMapImage::Create();
  engine::MeshGenerationContext::Regenerate(Map());
  engine::Panel& panel = *Map().panel();
  const auto image = engine::UiRasterizer::RenderPanel(panel);
  // The colour of the panel pixel whose centre is the map's element point local + (0.5, 0.5).
  const auto at = [&](Vector2 local) {
    const Vector2 world = Map().LocalToWorld(local);
    const int x = static_cast<int>(std::floor(world.x));
    const int y = static_cast<int>(std::floor(world.y));
    EXPECT_TRUE(x >= 0 && y >= 0 && x < image->width() && y < image->height()) << x << ", " << y;
    return engine::Color32(image->GetPixel(x, image->height() - 1 - y));
  };
  const auto expectColour = [](engine::Color32 got, engine::Color32 want, const char* where) {
    EXPECT_EQ(got.r, want.r) << where;
    EXPECT_EQ(got.g, want.g) << where;
    EXPECT_EQ(got.b, want.b) << where;
  };
  expectColour(at(Vector2(250.0f, 650.0f)), CaptureAreaMapImage::kLensColour, "lens");
  expectColour(at(Vector2(280.0f, 650.0f)), CaptureAreaMapImage::kBodyColour, "body");
  expectColour(at(Vector2(220.0f, 665.0f)), CaptureAreaMapImage::kBodyColour, "body, lower left");
  // Left of the square, at the same height: the page behind it, not the picture.
  const engine::Color32 beside = at(Vector2(150.0f, 650.0f));
  EXPECT_FALSE(beside.r == CaptureAreaMapImage::kBodyColour.r && beside.g == CaptureAreaMapImage::kBodyColour.g);
  // Without a picture the square is filled white.
  page->BelowMapImage = nullptr;
  engine::MeshGenerationContext::Regenerate(Map());
  const auto plain = engine::UiRasterizer::RenderPanel(panel);
  const Vector2 centre = Map().LocalToWorld(Vector2(250.0f, 650.0f));
  const engine::Color32 white(plain->GetPixel(static_cast<int>(centre.x), plain->height() - 1 - static_cast<int>(centre.y)));
  expectColour(white, engine::Color32(255, 255, 255, 255), "no picture");
}

TEST_F(CaptureAreaMapTest, HoveringSetsTheCursorAndPlacesTheGuideLabelBesideItsLine) {
  const int before = engine::Cursor::setCount();
  page->OnMapPointerMove(Vector2(400.0f, 250.0f));  // the right edge's handle (8)
  EXPECT_EQ(page->HoveredHandle, 8);
  EXPECT_EQ(engine::Cursor::hotspot(), page->CursorHorizontalHotspot);
  page->OnMapPointerMove(Vector2(401.0f, 251.0f));  // the same handle: nothing again
  EXPECT_EQ(engine::Cursor::setCount(), before + 1);
  engine::Label& horizontal = page->GuideLabelHorizontal();
  EXPECT_TRUE(CaptureAreaPanel::IsShown(horizontal));
  EXPECT_FALSE(CaptureAreaPanel::IsShown(page->GuideLabelVertical()));
  EXPECT_EQ(horizontal.text(), "1.50 m");
  // The line runs from (1.5, 0) to the origin: the label's centre sits half its height plus 12 px
  // above the line's middle (325, 250), so its lower edge keeps 12 px off the line.
  const Vector2 size = horizontal.MeasureTextSize(horizontal.text(), 0.0f, engine::MeasureMode::Undefined, 0.0f,
                                                  engine::MeasureMode::Undefined);
  ASSERT_GT(size.x, 0.0f);
  EXPECT_NEAR(horizontal.style().Get(engine::StyleProperty::Left).length.value, 325.0f - size.x / 2.0f, kTolPx);
  EXPECT_NEAR(horizontal.style().Get(engine::StyleProperty::Top).length.value, 250.0f - 12.0f - size.y, kTolPx);
  // The origin (5) moves only y: its vertical label alone, measuring from the map's bottom edge
  // (y -2.5) to the origin.
  page->OnMapPointerMove(Vector2(250.0f, 250.0f));
  EXPECT_EQ(page->HoveredHandle, 5);
  EXPECT_FALSE(CaptureAreaPanel::IsShown(horizontal));
  EXPECT_TRUE(CaptureAreaPanel::IsShown(page->GuideLabelVertical()));
  EXPECT_EQ(page->GuideLabelVertical().text(), "2.50 m");
  page->OnMapPointerLeave();
  EXPECT_EQ(page->HoveredHandle, 0);
  EXPECT_FALSE(engine::Cursor::texture());
  EXPECT_EQ(engine::Cursor::hotspot(), Vector2(0.0f, 0.0f));
}

TEST_F(CaptureAreaMapTest, MouseDragsMoveTheAreaAndReportChangedSizesOnce) {
  page->Area = AreaRect{-1.52f, -1.5f, 1.52f, 1.5f, 0.0f};
  // Width 3.04 -> 3.05: both 3.0 at one decimal, nothing reported.
  DragOnMap(Vector2(402.0f, 250.0f), {Vector2(402.5f, 250.0f), Vector2(403.0f, 250.0f)});
  EXPECT_NEAR(page->Area.XMax, 1.53f, kTolM);
  EXPECT_TRUE(telemetry->Of(12, 1).empty());
  // Back to 3.04, then a drag to 3.06: 3.0 -> 3.1, one event.
  page->Area.XMax = 1.52f;
  DragOnMap(Vector2(402.0f, 250.0f), {Vector2(403.0f, 250.0f), Vector2(404.0f, 250.0f)});
  EXPECT_NEAR(page->Area.XMax, 1.54f, kTolM);
  EXPECT_EQ(page->ActiveHandle, 0);
  const auto changed = telemetry->Of(12, 1);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0]->properties, WidthChange("3.0", "3.1"));
  // The scene follows: the outline's first corner is (-XMin, 0, YMax).
  EXPECT_NEAR(outline->GetPoints()[2].x, -1.54f, kTolM);
  // A press away from every handle changes nothing and reports nothing.
  const AreaRect before = page->Area;
  DragOnMap(Vector2(200.0f, 180.0f), {Vector2(220.0f, 200.0f)});
  ExpectArea(page->Area, before);
  EXPECT_EQ(telemetry->Of(12, 1).size(), 1u);
}

// A slow frame can hold the press, the moves and the release: the handle under the press still
// goes to where the button went up, and the change is reported once.
TEST_F(CaptureAreaMapTest, ADragWhollyBetweenTwoFramesMovesTheHandleUnderThePress) {
  page->Area = AreaRect{-1.5f, -1.5f, 1.5f, 1.5f, 0.0f};
  MoveTo(Vector2(400.0f, 250.0f));  // the right edge's handle
  Frames(1);
  engine::Input::Source().SetMouseButton(0, true);
  MoveTo(Vector2(410.0f, 250.0f));
  MoveTo(Vector2(420.0f, 250.0f));
  engine::Input::Source().SetMouseButton(0, false);
  Frames(2);
  // 20 px at 100 px a metre.
  EXPECT_NEAR(page->Area.XMax, 1.7f, kTolM);
  EXPECT_NEAR(page->Area.XMin, -1.5f, kTolM);
  EXPECT_EQ(page->ActiveHandle, 0);
  const auto changed = telemetry->Of(12, 1);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0]->properties, WidthChange("3.0", "3.2"));
}

TEST_F(CaptureAreaMapTest, DraggingTheOriginMovesTheGroundMarkerAndReportsItsPlace) {
  DragOnMap(Vector2(250.0f, 250.0f), {Vector2(250.0f, 275.0f), Vector2(250.0f, 300.0f)});
  EXPECT_NEAR(page->Area.OriginY, 0.5f, kTolM);
  EXPECT_NEAR(ground->Ground.y, 0.5f, kTolM);
  EXPECT_EQ(page->OriginDragTicks, 2);
  const auto changed = telemetry->Of(12, 1);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0]->properties, (TelemetryProperties{{"setting", std::string("origin")},
                                                         {"previous", 0.0f},
                                                         {"value", 0.5f}}));
}

}  // namespace
}  // namespace appweave::browser
