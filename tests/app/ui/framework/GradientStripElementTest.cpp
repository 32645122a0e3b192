#include "app/ui/framework/GradientStripElement.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/ui/framework/GradientStripPath.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/StyleSheetParser.h"

namespace appweave {
namespace {

using engine::PaintOp;
using engine::PlayerLoop;

constexpr float kTol = 1e-5f;
constexpr float kTolPx = 1e-3f;

TEST(GradientStripElementTest, EvaluateSweepsHoldsAndFadesOverTheCycle) {
  struct Case {
    double t;
    float progress;
    float fade;
    float tol;
  };
  const Case cases[] = {
      {0.0, 0.0f, 1.0f, kTol},
      {0.45, 0.5f, 1.0f, kTol},  // the correction terms vanish half way through the sweep
      // A quarter and three quarters through the sweep the three correction terms bend the ease:
      // a - 0.675 sin(2 pi a) / (2 pi) - 0.65 sin(4 pi a) / (4 pi) + 0.65 sin(6 pi a) / (12 pi).
      {0.225, 0.125329f, 1.0f, kTol},
      {0.675, 0.874671f, 1.0f, kTol},
      {0.9, 1.0f, 1.0f, kTol},
      {2.0, 1.0f, 1.0f, kTol},
      {3.5, 1.0f, 0.5f, 1e-4f},  // half way through the fade (single precision)
      {3.6 + 0.45, 0.5f, 1.0f, 1e-4f},
  };
  for (const Case& c : cases) {
    const auto [p, f] = GradientStripElement::Evaluate(c.t);
    EXPECT_NEAR(p, c.progress, c.tol) << "t = " << c.t;
    EXPECT_NEAR(f, c.fade, c.tol) << "t = " << c.t;
  }
  EXPECT_EQ(GradientStripElement::Evaluate(3.6), GradientStripElement::Evaluate(0.0));
  // The sweep starts and ends smoothly: slower near its ends than a linear one.
  EXPECT_LT(GradientStripElement::Evaluate(0.09).first, 0.1f);
  EXPECT_GT(GradientStripElement::Evaluate(0.81).first, 0.9f);
}

TEST(GradientStripElementTest, PathLengthAndTheRightLoopIsHalfOfIt) {
  const auto& lengths = GradientStripPath::ArcLengths();
  EXPECT_EQ(lengths[0], 0.0f);
  EXPECT_NEAR(GradientStripPath::TotalLength(), 1186.0f, 2.0f);
  // The sign is symmetric about its centre: the right loop (segments 0-3) is half the length.
  EXPECT_NEAR(lengths[240], GradientStripPath::TotalLength() / 2, 1e-3f);
  EXPECT_NEAR(GradientStripPath::SampleAtLength(lengths[240]), 240.0f, 1e-4f);
  EXPECT_NEAR(GradientStripPath::SampleAtLength((lengths[10] + lengths[11]) / 2), 10.5f, 1e-3f);
  const auto& times = GradientStripPath::KeyTimes();
  EXPECT_EQ(times.front(), 0.0f);
  EXPECT_EQ(times.back(), 1.0f);
  EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
}

class StripOnPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlayerLoop::Reset();
    panel_ = std::make_unique<engine::Panel>();
    panel_->SetScreenSize(1024, 600);
    panel_->visualTree().AddStyleSheet(engine::StyleSheetParser::Parse(
        "GradientStripElement { --strip-color-0: #ff0000; --strip-color-1: #00ff00; --strip-color-2: #0000ff;"
        " --strip-color-3: #000000; --strip-color-4: #ffffff; }",
        "strip.sheet"));
    strip_ = std::make_shared<GradientStripElement>();
    strip_->style().SetLength(engine::StyleProperty::Width, engine::Length::Pixels(1024));
    strip_->style().SetLength(engine::StyleProperty::Height, engine::Length::Pixels(236));
    panel_->visualTree().Add(strip_);
    PlayerLoop::RunFrame(0.02);
  }
  void TearDown() override {
    strip_.reset();
    panel_.reset();
    PlayerLoop::Reset();
  }
  int Count(PaintOp op) const {
    int n = 0;
    for (const auto& c : strip_->displayList().commands) n += c.op == op ? 1 : 0;
    return n;
  }
  // The end point of the last curve before the first stroke.
  engine::Vector2 FirstStrokeEnd() const {
    engine::Vector2 end;
    for (const auto& c : strip_->displayList().commands) {
      if (c.op == PaintOp::Stroke) break;
      if (c.op == PaintOp::BezierCurveTo) end = engine::Vector2(c.v[4], c.v[5]);
    }
    return end;
  }

  std::unique_ptr<engine::Panel> panel_;
  std::shared_ptr<GradientStripElement> strip_;
};

TEST_F(StripOnPanelTest, PaletteComesFromTheStyleWithTheMixedFourthKey) {
  const auto keys = strip_->masterGradient().colorKeys();
  ASSERT_EQ(keys.size(), 8u);
  const engine::Color expected[8] = {{1, 0, 0, 1},          {0, 1, 0, 1}, {0, 0, 1, 1}, {0.28f, 0.28f, 0.28f, 1},
                                     {0, 0, 0, 1},          {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 0, 0, 1}};
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_NEAR(keys[i].color.r, expected[i].r, kTol) << i;
    EXPECT_NEAR(keys[i].color.g, expected[i].g, kTol) << i;
    EXPECT_NEAR(keys[i].color.b, expected[i].b, kTol) << i;
    EXPECT_EQ(keys[i].time, GradientStripPath::KeyTimes()[i]);
  }
}

TEST_F(StripOnPanelTest, IdleShowsTheWholeSignAndTheSweepEndsWhereTheTimeSays) {
  // Idle: progress 1, both strokes (the closing one over the start), width 52 at scale 1.
  EXPECT_EQ(Count(PaintOp::Stroke), 2);
  ASSERT_FALSE(strip_->displayList().states.empty());
  EXPECT_NEAR(strip_->displayList().states[0].lineWidth, 52.0f, kTolPx);
  EXPECT_EQ(strip_->displayList().states[0].lineCap, engine::LineCap::Round);
  EXPECT_EQ(strip_->displayList().states[0].lineJoin, engine::LineJoin::Round);

  strip_->SetAnimating(true);
  PlayerLoop::RunFrame(0.45);  // one frame 0.45 s later: the tick evaluates t = 0.45
  EXPECT_NEAR(strip_->progress(), 0.5f, kTol);
  // Half the length ends at the centre of the sign: design (256, 118) with the 512 x 236 box
  // centred in 1024 x 236 at scale 1.
  EXPECT_EQ(Count(PaintOp::Stroke), 1);
  EXPECT_NEAR(FirstStrokeEnd().x, 512.0f, 0.05f);
  EXPECT_NEAR(FirstStrokeEnd().y, 118.0f, 0.05f);

  // Past the sweep the closing stroke is back; in the fade both strokes' alpha follows it.
  PlayerLoop::RunFrame(3.5 - 0.45);
  EXPECT_EQ(strip_->progress(), 1.0f);
  EXPECT_NEAR(strip_->fade(), 0.5f, 1e-4f);
  EXPECT_EQ(Count(PaintOp::Stroke), 2);
  const auto& list = strip_->displayList();
  for (const auto& state : list.states) {
    ASSERT_GE(state.strokeGradient, 0);
    EXPECT_NEAR(list.gradients[static_cast<std::size_t>(state.strokeGradient)].alphaKeys()[0].alpha, 0.5f, 1e-4f);
  }

  // A tick that changes nothing repaints nothing.
  PlayerLoop::RunFrame(2.0 - 3.5 + 3.6);  // t = 5.6: cycle time 2.0
  const int repaints = strip_->repaintCount();
  PlayerLoop::RunFrame(0.016);
  EXPECT_EQ(strip_->repaintCount(), repaints);

  // Switching off mid-sweep shows the complete sign at once and stops the ticker.
  PlayerLoop::RunFrame(1.6 + 0.3);  // next cycle, t = 0.3
  ASSERT_LT(strip_->progress(), 1.0f);
  strip_->SetAnimating(false);
  EXPECT_EQ(strip_->progress(), 1.0f);
  EXPECT_FALSE(strip_->scheduledItems().front()->isActive());
}

TEST_F(StripOnPanelTest, DetachingPausesTheTickerAndReattachingRestartsTheCycle) {
  strip_->SetAnimating(true);
  PlayerLoop::RunFrame(0.45);
  strip_->RemoveFromHierarchy();
  EXPECT_FALSE(strip_->scheduledItems().front()->isActive());
  PlayerLoop::RunFrame(1.0);
  panel_->visualTree().Add(strip_);
  EXPECT_TRUE(strip_->scheduledItems().front()->isActive());
  PlayerLoop::RunFrame(0.45);  // 0.45 s after the re-attach, not 1.9 s after the start
  EXPECT_NEAR(strip_->progress(), 0.5f, kTol);
}

}  // namespace
}  // namespace appweave
