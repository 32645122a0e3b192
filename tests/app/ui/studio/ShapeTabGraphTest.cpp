// The Shape tab's range graph inside the studio editor document as the player loads it: its two
// canvases fill the graph's 260 px row, so the graph lays out and draws its outline, level lines
// and handles, and the mode's level line shows its colour in the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/framework/RangeGraphControl.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/studio/data/StudioEditorNames.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/math/Rect.h"
#include "platform/engine/render/Texture2D.h"
#include "platform/engine/ui/MeshGenerationContext.h"
#include "platform/engine/ui/UiRasterizer.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"
#include "tests/app/ui/framework/RangeGraphTestSupport.h"

namespace appweave {
namespace {

namespace N = StudioEditorNames;
constexpr float kTolPx = 0.5f;

class EditorPage : public ui::UiPanelBase {};

class ShapeTabGraphTest : public ui::test_support::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    page = MakePanelFromFile<EditorPage>(N::kDocument);
    Frames(2);
    // The opening shows one tab page at a time: here the Shape tab's.
    for (int tab = 0; tab < 5; ++tab) {
      Find(std::string(N::kTabPagePrefix) + std::to_string(tab))
          .style()
          .SetDisplay(tab == 2 ? engine::DisplayStyle::Flex : engine::DisplayStyle::None);
    }
    PanelOf().SetScreenSize(1920, 1080);
    for (int i = 0; i < 3; ++i) PanelOf().UpdateStylesAndLayout();
    graph = std::make_unique<ui::RangeGraphControl>(Find("cfg-graph-front"), Find("cfg-graph-side"));
    source.shape = std::make_shared<ui::test_support::FixedChainLengths>();
    source.curves = ui::test_support::ExactProfile();
    graph->SetSource(&source);
    for (int i = 0; i < 3; ++i) PanelOf().UpdateStylesAndLayout();
    Frames(2);
  }
  void TearDown() override {
    graph.reset();
    FrameworkTest::TearDown();
  }

  engine::Ref<EditorPage> page;
  ScaledValueRef source;
  std::unique_ptr<ui::RangeGraphControl> graph;
};

TEST_F(ShapeTabGraphTest, TheGraphFillsItsRowAndDrawsTheProfile) {
  const engine::Rect host = Find("cfg-graph-front").worldBound();
  ASSERT_NEAR(host.height, 260.0f, kTolPx);
  for (const ui::RangeGraphView view : {ui::RangeGraphView::Front, ui::RangeGraphView::Side}) {
    const engine::Rect canvas = graph->Area(view).canvas->contentRect();
    EXPECT_NEAR(canvas.width, host.width, kTolPx) << static_cast<int>(view);
    EXPECT_NEAR(canvas.height, 260.0f, kTolPx) << static_cast<int>(view);
  }
  // Each view is half the tab column's 312 px. The profile spans 2.25 units high (top 2, base
  // 0.25) and one unit wide in either view: the 228 px between the 16 px margins would give
  // 101.33 px a unit, the 156 px less the 73 + 14 px margins give 69, which wins.
  EXPECT_NEAR(host.width, 156.0f, kTolPx);
  EXPECT_NEAR(graph->Scale(), 69.0f, 1e-3f);
  ASSERT_GT(graph->Scale(), 0.0f);

  // Outline, cap, four level lines, two dots, fourteen discs and the cap's ring.
  engine::MeshGenerationContext::Regenerate(*graph->Area(ui::RangeGraphView::Front).canvas);
  int paths = 0;
  for (const engine::PaintCommand& c : graph->Area(ui::RangeGraphView::Front).canvas->displayList().commands) {
    if (c.op == engine::PaintOp::Stroke || c.op == engine::PaintOp::Fill) ++paths;
  }
  EXPECT_EQ(paths, 2 + 4 + 2 + 15);
}

TEST_F(ShapeTabGraphTest, ThePictureShowsTheModesLevelLine) {
  const auto image = engine::UiRasterizer::RenderPanel(PanelOf());
  const auto path = std::filesystem::temp_directory_path() / "shape_tab_graph_test.png";
  engine::UiRasterizer::WritePng(*image, path.string());
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  auto loaded = engine::Texture2D::Create(2, 2);
  ASSERT_TRUE(loaded->LoadImage(bytes));
  const auto pixels = loaded->GetPixels32();
  const auto at = [&](int x, int y) {
    return pixels[static_cast<std::size_t>(loaded->height() - 1 - y) * static_cast<std::size_t>(loaded->width()) +
                  static_cast<std::size_t>(x)];
  };
  // Level2 (the mode, height 0.5) runs at the origin's height less half a unit, between the
  // front view's half-widths of 0.5 either side of the axis: a point a quarter unit right of the
  // axis is on the line, away from the handles at its ends and the labels at the left.
  const ui::RangeGraphArea& front = graph->Area(ui::RangeGraphView::Front);
  const engine::Rect canvas = front.canvas->worldBound();
  const float scale = graph->Scale();
  const int x = static_cast<int>(canvas.x + front.origin.x + 0.25f * scale);
  const int y = static_cast<int>(canvas.y + front.origin.y - 0.5f * scale);
  // The line's colour (219, 255, 0) blended over the page's (35, 39, 45) by its edge's coverage:
  // at least two thirds of it on the row it crosses.
  const auto lineColoured = [](engine::Color32 p) { return p.r > 150 && p.g > 180 && p.b < 20; };
  int coloured = 0;
  for (int dy = -1; dy <= 1; ++dy) {
    if (lineColoured(at(x, y + dy))) ++coloured;
  }
  EXPECT_GE(coloured, 1) << "no pixel of the mode's line at (" << x << ", " << y << ")";
  // Well below the profile's base, the canvas is the page's own background.
  const engine::Color32 below = at(x, static_cast<int>(canvas.y + canvas.height) - 2);
  EXPECT_FALSE(lineColoured(below));
}

// The window's pointer, not calls on the control: a move onto the mode's right handle in the
// front view lights it, a press grabs it (turning the joint view to the front), and a drag of
// 30 screen pixels to the right widens Level2 by 30 / (UI scale x 69) units, at UI scale 1 and 1.25.
TEST_F(ShapeTabGraphTest, ThePointerHoversGrabsAndDragsAHandle) {
  page->StartCoroutine(graph->CreateRoutine());
  std::vector<ui::RangeGraphView> turned;
  graph->PointChanged.Add([&](ui::RangeGraphView view) { turned.push_back(view); });
  for (const float uiScale : {1.0f, 1.25f}) {
    SCOPED_TRACE(uiScale);
    source.curves = ui::test_support::ExactProfile();
    turned.clear();
    PanelOf().SetScale(uiScale);
    for (int i = 0; i < 3; ++i) PanelOf().UpdateStylesAndLayout();
    graph->Redraw();
    Frames(2);
    ASSERT_NEAR(graph->Scale(), 69.0f, 1e-3f);
    const ui::RangeGraphArea& front = graph->Area(ui::RangeGraphView::Front);
    // Level2's right end: half-width 0.5 at height 0.5.
    const engine::Vector2 handle = graph->ToPixel(front, {0.5f, 0.5f});
    const engine::Vector2 screen = PanelOf().PanelToScreen(front.canvas->LocalToWorld(handle));
    MoveMouse(screen);
    Frame();
    ASSERT_TRUE(graph->HoverHandle().has_value()) << "no hover at " << screen.x << ", " << screen.y;
    EXPECT_EQ(graph->HoverHandle()->handle.action, ui::RangeGraphAction::Level2);
    EXPECT_EQ(graph->HoverHandle()->handle.kind, ui::RangeGraphHandleKind::Positive);
    engine::Input::Source().SetMouseButton(0, true);
    Frame();
    ASSERT_TRUE(graph->Dragging()) << "the press did not grab the handle";
    EXPECT_EQ(turned, std::vector<ui::RangeGraphView>{ui::RangeGraphView::Front});
    MoveMouse({screen.x + 30.0f, screen.y});
    Frames(2);
    constexpr float kTolUnits = 1e-4f;
    EXPECT_NEAR(source.curves.Row2.HalfWidth, 0.5f + 30.0f / (uiScale * 69.0f), kTolUnits);
    engine::Input::Source().SetMouseButton(0, false);
    Frame();
    EXPECT_FALSE(graph->Dragging());
  }
  PanelOf().SetScale(1.0f);
}

}  // namespace
}  // namespace appweave
