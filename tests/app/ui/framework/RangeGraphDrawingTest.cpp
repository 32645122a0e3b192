#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/ui/framework/StudioControlTexts.h"
#include "app/ui/framework/UiPanelBase.h"
#include "platform/engine/render/Texture2D.h"
#include "platform/engine/ui/MeshGenerationContext.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/UiRasterizer.h"
#include "tests/app/ui/framework/RangeGraphTestSupport.h"
#include "tests/support/AllocationCounter.h"

namespace appweave::ui {
namespace {

using engine::Color;
using engine::PaintOp;
using engine::Vector2;
using test_support::RangeGraphTest;
namespace Texts = StudioControlTexts;

constexpr float kTolPx = 1e-3f;
constexpr float kTolColour = 1e-5f;
const Color kC1(0.85f, 0.85f, 0.85f, 1.0f);
const Color kC2(0.5f, 0.5f, 0.5f, 1.0f);
const Color kC3(0.858824f, 1.0f, 0.0f, 1.0f);

// One stroked or filled path of a display list: its points (move and line targets), how many
// sub-paths it has, and the painter state it was drawn with.
struct DrawnPath {
  std::vector<Vector2> points;
  int moves = 0;
  bool stroked = false;
  engine::PaintState state;
};

std::vector<DrawnPath> Paths(const engine::DisplayList& list) {
  std::vector<DrawnPath> paths;
  DrawnPath current;
  for (const engine::PaintCommand& c : list.commands) {
    switch (c.op) {
      case PaintOp::BeginPath: current = {}; break;
      case PaintOp::MoveTo: ++current.moves; [[fallthrough]];
      case PaintOp::LineTo: current.points.push_back({c.v[0], c.v[1]}); break;
      case PaintOp::Stroke:
      case PaintOp::Fill:
        current.stroked = c.op == PaintOp::Stroke;
        current.state = list.states[static_cast<std::size_t>(c.index)];
        paths.push_back(current);
        break;
      default: break;
    }
  }
  return paths;
}

// The stroked path whose first point is at p (none: nullptr).
const DrawnPath* StrokeFrom(const std::vector<DrawnPath>& paths, Vector2 p) {
  for (const DrawnPath& path : paths) {
    if (path.stroked && !path.points.empty() && std::abs(path.points[0].x - p.x) < kTolPx &&
        std::abs(path.points[0].y - p.y) < kTolPx) {
      return &path;
    }
  }
  return nullptr;
}

void ExpectColour(const Color& actual, const Color& expected) {
  EXPECT_NEAR(actual.r, expected.r, kTolColour);
  EXPECT_NEAR(actual.g, expected.g, kTolColour);
  EXPECT_NEAR(actual.b, expected.b, kTolColour);
  EXPECT_NEAR(actual.a, expected.a, kTolColour);
}

class RangeGraphDrawingTest : public RangeGraphTest {
 protected:
  std::vector<DrawnPath> FrontPaths() {
    engine::MeshGenerationContext::Regenerate(*Front().canvas);
    return Paths(Front().canvas->displayList());
  }
};

TEST_F(RangeGraphDrawingTest, TheModesLineIsSolidAndTheOthersDashed) {
  const std::vector<DrawnPath> paths = FrontPaths();
  // Level2 (the mode) from (73, 224) to (201, 224): one solid segment, C3 at 1.5.
  const DrawnPath* mode = StrokeFrom(paths, {73.0f, 224.0f});
  ASSERT_NE(mode, nullptr);
  ASSERT_EQ(mode->points.size(), 2u);
  EXPECT_NEAR(mode->points[1].x, 201.0f, kTolPx);
  EXPECT_NEAR(mode->state.lineWidth, 1.5f, kTolPx);
  ExpectColour(mode->state.strokeColor, kC3);
  EXPECT_EQ(mode->state.lineCap, engine::LineCap::Round);
  EXPECT_EQ(mode->state.lineJoin, engine::LineJoin::Round);
  // Level1 from (89, 256) to (185, 256): dashes of 4 px every 7 px, 14 of them, the last
  // (starting at 180) cut at 184; C2 at 1.
  const DrawnPath* other = StrokeFrom(paths, {89.0f, 256.0f});
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->moves, 14);
  EXPECT_NEAR(other->points[1].x, 93.0f, kTolPx);
  EXPECT_NEAR(other->points[2].x, 96.0f, kTolPx);
  EXPECT_NEAR(other->points.back().x, 184.0f, kTolPx);
  EXPECT_NEAR(other->state.lineWidth, 1.0f, kTolPx);
  ExpectColour(other->state.strokeColor, kC2);

  // Hovering Level1's line makes it solid C1 at 2.5.
  graph->Hover(RangeGraphView::Front, {150.0f, 257.0f});
  const std::vector<DrawnPath> hovered = FrontPaths();
  const DrawnPath* active = StrokeFrom(hovered, {89.0f, 256.0f});
  ASSERT_NE(active, nullptr);
  EXPECT_EQ(active->moves, 1);
  EXPECT_NEAR(active->state.lineWidth, 2.5f, kTolPx);
  ExpectColour(active->state.strokeColor, kC1);
}

TEST_F(RangeGraphDrawingTest, OutlineCapDotsAndHandlesAreDrawnInOrder) {
  const std::vector<DrawnPath> paths = FrontPaths();
  // Outline (121 points), cap (49), four level lines, two dots, 14 discs and one ring.
  ASSERT_EQ(paths.size(), 2u + 4u + 2u + 15u);
  EXPECT_EQ(paths[0].points.size(), 121u);
  ExpectColour(paths[0].state.strokeColor, kC1);
  // The outline starts top left at height 2 (drawn 1.5: y = 96) and half-width 0.125 (x = 121).
  EXPECT_NEAR(paths[0].points[0].x, 121.0f, kTolPx);
  EXPECT_NEAR(paths[0].points[0].y, 96.0f, kTolPx);
  // Exponent 2: the base curve's middle point (i = 6) lies at sqrt(0.75) of the half-width 0.5.
  EXPECT_NEAR(paths[0].points[49 + 5].x, 137.0f - std::sqrt(0.75f) * 64.0f, kTolPx);
  EXPECT_NEAR(paths[0].points[49 + 5].y, 288.0f + 16.0f, kTolPx);
  EXPECT_EQ(paths[1].points.size(), 49u);
  // Dots at heights 0 and 1 on the axis; they are fills of C2.
  EXPECT_FALSE(paths[6].stroked);
  ExpectColour(paths[6].state.fillColor, kC2);
  // The cap centre (after ten level ends and the base) is a ring with a cross, white: not the mode.
  const DrawnPath& ring = paths[2 + 4 + 2 + 11];
  EXPECT_TRUE(ring.stroked);
  EXPECT_EQ(ring.moves, 2);
  EXPECT_NEAR(ring.points[0].x, 137.0f - 8.5f, kTolPx);
  ExpectColour(ring.state.strokeColor, Color(1, 1, 1, 1));
  // Level2's handles carry the mode's colour.
  ExpectColour(paths[2 + 4 + 2 + 4].state.fillColor, kC3);
}

TEST_F(RangeGraphDrawingTest, APictureOfTheModesLineHasItsColour) {
  // Level2 drawn at y = 224.5: the 1.5 px line covers row 224 whole (223.75 to 225.25).
  source.curves.Row2.Key = 63.5f / 128.0f;
  graph->Redraw();
  const auto image = engine::UiRasterizer::RenderPanel(PanelOf());
  const auto path = std::filesystem::temp_directory_path() / "range_graph_test.png";
  engine::UiRasterizer::WritePng(*image, path.string());
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  auto loaded = engine::Texture2D::Create(2, 2);
  ASSERT_TRUE(loaded->LoadImage(bytes));
  // (150, 224) lies on Level2's line, away from handles and labels; rows count from the bottom.
  const auto pixels = loaded->GetPixels32();
  const auto at = [&](int x, int y) {
    return pixels[static_cast<std::size_t>(loaded->height() - 1 - y) * static_cast<std::size_t>(loaded->width()) +
                  static_cast<std::size_t>(x)];
  };
  EXPECT_EQ(at(150, 224), engine::Color32(219, 255, 0, 255));
  EXPECT_NE(at(150, 228), engine::Color32(219, 255, 0, 255));
}

TEST_F(RangeGraphDrawingTest, LabelsFollowTheLevelsAndMarkTheMode) {
  const auto& labels = Front().labels;
  for (int i = 0; i < kRangeGraphActionCount; ++i) {
    EXPECT_TRUE(UiPanelBase::IsShown(*labels[static_cast<std::size_t>(i)])) << i;
    EXPECT_EQ(labels[static_cast<std::size_t>(i)]->ClassListContains(Texts::kRangeGraphModeLabelClass), i == 2) << i;
  }
  const auto top = [&](RangeGraphAction a) {
    return labels[static_cast<std::size_t>(a)]->style().Get(engine::StyleProperty::Top).length.value;
  };
  EXPECT_NEAR(top(RangeGraphAction::LevelEnd), 121.6f, kTolPx);
  EXPECT_NEAR(top(RangeGraphAction::Cap), 64.0f, kTolPx);
  EXPECT_NEAR(top(RangeGraphAction::Base), 320.0f, kTolPx);
  EXPECT_NEAR(labels[0]->style().Get(engine::StyleProperty::Right).length.value, 215.0f - 65.0f, kTolPx);

  graph->SetSource(nullptr);
  for (const RangeGraphArea* area : {&Front(), &Side()}) {
    for (const auto& label : area->labels) EXPECT_FALSE(UiPanelBase::IsShown(*label));
  }
  engine::MeshGenerationContext::Regenerate(*Front().canvas);
  EXPECT_TRUE(Front().canvas->displayList().empty());
}

// Levels a few pixels apart: Level1 at 230.4, Level2 at 224 and Level3 at 217.6 (0.45, 0.5 and
// 0.55 at 128 px per unit) would put three 11 px labels over each other. They stack one line
// apart in the levels' order, their mean top kept at 224, so Chest stays on its own line; the
// labels farther off keep their places.
TEST_F(RangeGraphDrawingTest, LabelsOfNearbyLevelsStackWithoutCoveringEachOther) {
  source.curves.Row1.Key = 0.45f;
  source.curves.Row3.Key = 0.55f;
  graph->Redraw();
  const auto& labels = Front().labels;
  const auto top = [&](RangeGraphAction a) {
    return labels[static_cast<std::size_t>(a)]->style().Get(engine::StyleProperty::Top).length.value;
  };
  const float line = labels[static_cast<std::size_t>(RangeGraphAction::Level2)]->layout().height;
  ASSERT_GT(line, 6.4f);  // taller than the levels' spacing, or nothing needs to move
  EXPECT_NEAR(top(RangeGraphAction::Level3), 224.0f - line, kTolPx);
  EXPECT_NEAR(top(RangeGraphAction::Level2), 224.0f, kTolPx);
  EXPECT_NEAR(top(RangeGraphAction::Level1), 224.0f + line, kTolPx);
  EXPECT_NEAR(top(RangeGraphAction::Level0), 288.0f, kTolPx);
  EXPECT_NEAR(top(RangeGraphAction::LevelEnd), 121.6f, kTolPx);
  EXPECT_NEAR(top(RangeGraphAction::Base), 320.0f, kTolPx);
  // Two levels close together share the move: 217.6 and 224 become 220.8 -/+ half a line.
  source.curves.Row1.Key = 0.25f;
  graph->Redraw();
  EXPECT_NEAR(top(RangeGraphAction::Level3), 220.8f - line / 2, kTolPx);
  EXPECT_NEAR(top(RangeGraphAction::Level2), 220.8f + line / 2, kTolPx);
  EXPECT_NEAR(top(RangeGraphAction::Level1), 256.0f, kTolPx);
}

TEST_F(RangeGraphDrawingTest, DragDirectionClassesFollowTheActiveHandle) {
  const auto classes = [](const RangeGraphArea& a) {
    return std::vector<bool>{a.canvas->ClassListContains(Texts::kRangeGraphHorizontalClass),
                             a.canvas->ClassListContains(Texts::kRangeGraphVerticalClass),
                             a.canvas->ClassListContains(Texts::kRangeGraphFreeClass)};
  };
  const std::vector<bool> none{false, false, false};
  graph->Hover(RangeGraphView::Side, {137.0f, 64.0f});  // cap centre
  EXPECT_EQ(classes(Side()), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(classes(Front()), none);
  graph->Hover(RangeGraphView::Front, {137.0f, 64.0f});
  EXPECT_EQ(classes(Front()), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(classes(Side()), none);
  graph->Hover(RangeGraphView::Front, {201.0f, 224.0f});  // Level2's right end
  EXPECT_EQ(classes(Front()), (std::vector<bool>{true, false, false}));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  graph->Hover(RangeGraphView::Front, {nan, nan});
  EXPECT_EQ(classes(Front()), none);
  EXPECT_FALSE(graph->HoverHandle().has_value());
}

TEST_F(RangeGraphDrawingTest, BuildingIntoAHostWithACanvasReplacesIt) {
  RangeGraphControl second(Find("front-host"), Find("side-host"));
  EXPECT_EQ(Find("front-host").Query(Texts::kRangeGraphCanvas).size(), 1u);
  EXPECT_EQ(Find("side-host").Query(Texts::kRangeGraphCanvas).size(), 1u);
  second.BeginEdit();
  EXPECT_EQ(Find("front-host").Query(Texts::kRangeGraphCanvas).size(), 0u);
  EXPECT_TRUE(second.Closed());
}

TEST_F(RangeGraphDrawingTest, ADestroyedControlTakesItsCanvasesAndEndsItsRoutine) {
  auto panel = object_->GetComponent<test_support::GraphHostPanel>();
  panel->StartCoroutine(graph->CreateRoutine());
  ASSERT_TRUE(graph->PointerDown(RangeGraphView::Front, {150.0f, 224.0f}, 0, 1));
  graph.reset();
  Frames(3);
  EXPECT_EQ(Find("front-host").Query(Texts::kRangeGraphCanvas).size(), 0u);
}

TEST_F(RangeGraphDrawingTest, DragFramesAllocateNothingOnceWarm) {
  ASSERT_TRUE(graph->PointerDown(RangeGraphView::Front, {150.0f, 224.0f}, 0, 1));
  const auto frame = [&](int i) {
    graph->DragStep({150.0f, 200.0f + static_cast<float>(i % 20)});
    engine::MeshGenerationContext::Regenerate(*Front().canvas);
    engine::MeshGenerationContext::Regenerate(*Side().canvas);
  };
  for (int i = 0; i < 5; ++i) frame(i);
  const ::test_support::AllocationScope scope;
  for (int i = 0; i < 50; ++i) frame(i);
  EXPECT_EQ(scope.Count(), 0);
  graph->EndDrag(1);
}

}  // namespace
}  // namespace appweave::ui
