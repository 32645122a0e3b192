/*
 * Checks what the gradient mesh and range elements draw by running one frame and reading their
 * recorded paint commands, paint states and gradient keys. The fixture's sheet supplies sizes,
 * radii and colours through classes, Add puts an element with the chosen classes into the panel,
 * and Ops picks one kind of command out of its display list. Elements have to be added before the
 * frame runs, because the expectations read what that frame produced.
 */
#include "app/ui/framework/GradientFillElements.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/StyleSheetParser.h"
#include "platform/engine/ui/TextElement.h"

namespace appweave {
namespace {

using engine::PaintOp;
using engine::PlayerLoop;

constexpr float kTol = 1e-5f;

class GradientFillElementsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlayerLoop::Reset();
    panel_.SetScreenSize(400, 300);
    // The bordered box is 104 x 44 so that its 2 px borders leave the same 100 x 40 inside as the
    // other shapes. The styled class carries the mesh and the range properties together, so one
    // class serves both element types.
    panel_.visualTree().AddStyleSheet(engine::StyleSheetParser::Parse(
        ".capsule { width: 100px; height: 40px; border-radius: 50px; }"
        ".bordered { width: 104px; height: 44px; border-width: 2px; border-radius: 6px; }"
        ".plain { width: 100px; height: 40px; }"
        ".styled { --mesh-color-0: #ff0000; --mesh-color-1: #00ff00; --mesh-color-2: #0000ff;"
        "  --range-color-0: #000000; --range-color-1: #ffffff; --range-color-2: #ff0000;"
        "  --range-highlight-color: #ffffff; --range-highlight-opacity: 1; }",
        "fills.sheet"));
  }
  void TearDown() override { PlayerLoop::Reset(); }

  // The class list is matched by substring against the four known names: "capsule styled" adds
  // both classes, and a name not in the loop is silently ignored. A new class name must therefore
  // not be contained in another one.
  template <class T>
  std::shared_ptr<T> Add(const char* classes) {
    auto e = std::make_shared<T>();
    for (const char* c : {"capsule", "bordered", "plain", "styled"}) {
      if (std::string_view(classes).find(c) != std::string_view::npos) e->AddToClassList(c);
    }
    panel_.visualTree().Add(e);
    return e;
  }
  // Returns copies in drawing order, so an index into the result is the position among commands of
  // that kind, not in the whole display list.
  static std::vector<engine::PaintCommand> Ops(engine::VisualElement& e, PaintOp op) {
    std::vector<engine::PaintCommand> out;
    for (const auto& c : e.displayList().commands) {
      if (c.op == op) out.push_back(c);
    }
    return out;
  }

  engine::Panel panel_;
};

TEST_F(GradientFillElementsTest, RadiusIsLimitedToHalfTheSmallerSideAndCornersArcThroughTheBox) {
  auto capsule = Add<GradientMeshElement>("capsule styled");
  auto bordered = Add<GradientMeshElement>("bordered styled");
  auto plain = Add<GradientMeshElement>("plain styled");
  PlayerLoop::RunFrame(0.02);
  // 100 x 40 with radius 50: radius 20, a capsule.
  const auto move = Ops(*capsule, PaintOp::MoveTo);
  ASSERT_EQ(move.size(), 1u);
  // The path starts on the top edge, one radius in from the left: min(50, 40 / 2) = 20.
  EXPECT_NEAR(move[0].v[0], 20.0f, kTol);
  EXPECT_NEAR(move[0].v[1], 0.0f, kTol);
  const auto arcs = Ops(*capsule, PaintOp::ArcTo);
  ASSERT_EQ(arcs.size(), 4u);
  // Each row is the corner x and y, the next corner's x and y, then the radius. The path goes
  // clockwise from the upper right corner and ends at the upper left.
  const float corners[4][5] = {{100, 0, 100, 40, 20}, {100, 40, 0, 40, 20}, {0, 40, 0, 0, 20}, {0, 0, 100, 0, 20}};
  for (std::size_t i = 0; i < 4; ++i) {
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(arcs[i].v[k], corners[i][k], kTol) << "arc " << i << " value " << k;
  }
  EXPECT_EQ(Ops(*capsule, PaintOp::ClosePath).size(), 1u);
  ASSERT_EQ(Ops(*capsule, PaintOp::Fill).size(), 1u);
  // The fill runs from the lower left to the upper right corner.
  const engine::PaintState& state = capsule->displayList().states[0];
  // y grows downwards, so (0, 40) is the lower left corner.
  EXPECT_EQ(state.fillGradientStart, engine::Vector2(0, 40));
  EXPECT_EQ(state.fillGradientEnd, engine::Vector2(100, 0));
  // Inside 2 px borders: the box starts at (2, 2) and is 100 x 40; radius 6 stays.
  const auto inner = Ops(*bordered, PaintOp::MoveTo);
  // Border 2 plus radius 6 gives x = 8, while y stays on the box's top edge at 2.
  EXPECT_NEAR(inner[0].v[0], 8.0f, kTol);
  EXPECT_NEAR(inner[0].v[1], 2.0f, kTol);
  // Arc 1 is the lower right corner, whose x is 2 + 100 = 102.
  EXPECT_NEAR(Ops(*bordered, PaintOp::ArcTo)[1].v[0], 102.0f, kTol);
  // Radius 0: the arcs degenerate to the corners.
  EXPECT_NEAR(Ops(*plain, PaintOp::MoveTo)[0].v[0], 0.0f, kTol);
  EXPECT_EQ(Ops(*plain, PaintOp::ArcTo)[0].v[4], 0.0f);
  // The mesh's three colours at 0, 0.5 and 1.
  const auto keys = capsule->gradient().colorKeys();
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[1].color, engine::Color(0, 1, 0, 1));
  EXPECT_EQ(keys[1].time, 0.5f);
}

TEST_F(GradientFillElementsTest, RangeButtonHasItsMainGradientAHighlightOverTheTopAndACaption) {
  auto range = Add<GradientRangeElement>("capsule styled");
  auto bare = Add<GradientRangeElement>("capsule");
  PlayerLoop::RunFrame(0.02);
  const auto main = range->fillGradientMain().colorKeys();
  ASSERT_EQ(main.size(), 4u);
  // Three colours make four keys: key 1 is a blend of the first two, 0 + 0.6 * (1 - 0) = 0.6, and
  // the last key holds the third colour.
  EXPECT_NEAR(main[1].color.r, 0.6f, kTol);  // 60 % of the way from black to white
  EXPECT_EQ(main[1].time, 0.35f);
  EXPECT_EQ(main[3].color, engine::Color(1, 0, 0, 1));
  // Opacity 1 at the top edge, 0.28 at a quarter, none from 65 % of the height down.
  const auto alpha = range->fillGradientHighlight().alphaKeys();
  ASSERT_EQ(alpha.size(), 4u);
  // Columns are alpha, then time. The two zero keys keep the highlight transparent from 0.65 to
  // the end.
  const float expected[4][2] = {{1, 0}, {0.28f, 0.25f}, {0, 0.65f}, {0, 1}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(alpha[i].alpha, expected[i][0], kTol);
    EXPECT_NEAR(alpha[i].time, expected[i][1], kTol);
  }
  // Two fills of one path: the main gradient, then the highlight from top to bottom.
  ASSERT_EQ(Ops(*range, PaintOp::Fill).size(), 2u);
  // A single BeginPath with two fills shows that the highlight reuses the main gradient's outline;
  // each fill has its own paint state, the highlight's being the second.
  EXPECT_EQ(Ops(*range, PaintOp::BeginPath).size(), 1u);
  const engine::PaintState& highlight = range->displayList().states[1];
  // Both ends share x = 50, half the 100 px width, which makes the gradient run straight down over
  // the full 40 px.
  EXPECT_EQ(highlight.fillGradientStart, engine::Vector2(50, 0));
  EXPECT_EQ(highlight.fillGradientEnd, engine::Vector2(50, 40));
  // Without the custom properties: invisible fills, still a button with its caption.
  for (const auto& key : bare->fillGradientMain().alphaKeys()) EXPECT_EQ(key.alpha, 0.0f);
  EXPECT_EQ(bare->fillGradientHighlight().alphaKeys()[0].alpha, 0.0f);
  ASSERT_EQ(bare->childCount(), 1);
  EXPECT_NE(dynamic_cast<engine::Label*>(bare->ElementAt(0)), nullptr);
  int clicks = 0;
  bare->clickable().AddClicked([&] { ++clicks; });
  engine::ClickEvent click;
  // The click goes directly to the clickable, so no pointer position or further frame is involved.
  bare->clickable().Invoke(click);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace appweave
