#include "app/ui/framework/ProgressPulseElement.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/StyleSheetParser.h"

namespace appweave {
namespace {

using engine::PaintOp;
using engine::PlayerLoop;

constexpr float kTol = 1e-5f;

class ProgressPulseElementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlayerLoop::Reset();
    panel_ = std::make_unique<engine::Panel>();
    panel_->SetScreenSize(400, 300);
    panel_->visualTree().AddStyleSheet(engine::StyleSheetParser::Parse(
        "ProgressPulseElement { width: 200px; height: 10px; --pulse-full-start: #ff0000; --pulse-full-end: #ff0000;"
        " --pulse-empty: #000000; --pulse-color: #ffffff; --pulse-track: #202020; }",
        "pulse.sheet"));
    bar_ = std::make_shared<ProgressPulseElement>();
    panel_->visualTree().Add(bar_);
    PlayerLoop::RunFrame(0.02);
  }
  void TearDown() override {
    bar_.reset();
    panel_.reset();
    PlayerLoop::Reset();
  }
  int Fills() const {
    int n = 0;
    for (const auto& c : bar_->displayList().commands) n += c.op == PaintOp::Fill ? 1 : 0;
    return n;
  }
  engine::ScheduledItem& Ticker() { return *bar_->scheduledItems().front(); }

  std::unique_ptr<engine::Panel> panel_;
  std::shared_ptr<ProgressPulseElement> bar_;
};

TEST_F(ProgressPulseElementTest, ProgressIsClampedAndRepaintsOnlyOnChange) {
  EXPECT_EQ(Fills(), 1);  // progress 0: the track alone
  bar_->SetProgress(1.5f);
  EXPECT_EQ(bar_->GetProgress(), 1.0f);
  EXPECT_TRUE(bar_->repaintDirty());
  PlayerLoop::RunFrame(0.02);
  EXPECT_EQ(Fills(), 2);
  bar_->SetProgress(1.0f);
  EXPECT_FALSE(bar_->repaintDirty());
  bar_->SetProgress(-3.0f);
  EXPECT_EQ(bar_->GetProgress(), 0.0f);
}

TEST_F(ProgressPulseElementTest, ShortFillIsACircleOfItsLength) {
  bar_->SetProgress(0.025f);  // 5 px of fill in a bar 10 px high
  PlayerLoop::RunFrame(0.02);
  std::vector<engine::PaintCommand> arcs;
  for (const auto& c : bar_->displayList().commands) {
    if (c.op == PaintOp::Arc) arcs.push_back(c);
  }
  ASSERT_EQ(arcs.size(), 4u);  // two of the track, two of the fill
  // The fill's two half circles share their centre (2.5, 5) with radius 2.5.
  for (std::size_t i : {2u, 3u}) {
    EXPECT_NEAR(arcs[i].v[0], 2.5f, kTol);
    EXPECT_NEAR(arcs[i].v[1], 5.0f, kTol);
    EXPECT_NEAR(arcs[i].v[2], 2.5f, kTol);
  }
  EXPECT_EQ(arcs[2].v[3], 90.0f);
  EXPECT_EQ(arcs[2].v[4], 270.0f);
  EXPECT_EQ(arcs[3].v[3], 270.0f);
  EXPECT_EQ(arcs[3].v[4], 450.0f);
  bar_->style().SetLength(engine::StyleProperty::Width, engine::Length::Pixels(0));
  PlayerLoop::RunFrame(0.02);
  bar_->MarkDirtyRepaint();
  PlayerLoop::RunFrame(0.02);
  EXPECT_EQ(Fills(), 0);  // nothing to draw in no width
}

TEST_F(ProgressPulseElementTest, PulseSweepsForSevenTenthsOfASecondEverySixSeconds) {
  bar_->SetProgress(1.0f);
  bar_->SetBusy(true);
  PlayerLoop::RunFrame(0.35);  // the first tick runs 0.35 s into the cycle
  EXPECT_NEAR(bar_->pulsePhase(), 0.5f, kTol);
  // Key 3 (t = 3/7) under a pulse centred at 0.5: intensity 0.18 exp(-((3/7 - 0.5) / 0.18)^2)
  // = 0.153774 of the way from red to white.
  const auto keys = bar_->fillGradient().colorKeys();
  ASSERT_EQ(keys.size(), 8u);
  EXPECT_NEAR(keys[3].time, 3.0f / 7.0f, kTol);
  EXPECT_NEAR(keys[3].color.r, 1.0f, kTol);
  EXPECT_NEAR(keys[3].color.g, 0.153774f, 1e-5f);
  EXPECT_NEAR(keys[0].color.g, 0.18f * std::exp(-(0.5f / 0.18f) * (0.5f / 0.18f)), 1e-6f);

  bar_->SetBusy(true);  // no restart
  PlayerLoop::RunFrame(0.033);
  EXPECT_NEAR(bar_->pulsePhase(), 0.383f / 0.7f, 1e-4f);
  // A tick after the sweep clears the pulse and waits for the next cycle.
  PlayerLoop::RunFrame(0.4);  // x = 0.783
  EXPECT_EQ(bar_->pulsePhase(), -1.0f);
  PlayerLoop::RunFrame(5.2);  // x = 5.983: not yet
  EXPECT_EQ(bar_->pulsePhase(), -1.0f);
  PlayerLoop::RunFrame(0.05);  // x = 0.033 of the next cycle
  EXPECT_NEAR(bar_->pulsePhase(), 0.033f / 0.7f, 1e-3f);

  bar_->SetBusy(false);
  EXPECT_EQ(bar_->pulsePhase(), -1.0f);
  EXPECT_FALSE(Ticker().isActive());
  EXPECT_TRUE(bar_->repaintDirty());
}

// Away from the middle of the sweep the pulse's centre is not 0.5, so a formula that mirrors or
// swaps the ease shows here. Red fill, white pulse: each key's green is the pulse's intensity.
// Phase 0.25 (0.175 s in): smoothstep 3/16 - 2/64 = 0.15625, centre 1.4 x 0.15625 - 0.2 =
// 0.01875, strength 0.18 sin(pi/4) = 0.127279; key 0 (z = -0.104167) 0.127279 exp(-0.010851) =
// 0.125906, key 1 (z = 0.689484) 0.079122, key 2 0.014107, the far end nothing.
// Phase 0.8 (0.56 s in): smoothstep 0.896, centre 1.0544, strength 0.18 sin(0.8 pi) = 0.105801;
// key 7 (z = -0.302222) 0.096566, key 6 0.031837, key 5 0.002978, the near end nothing.
TEST_F(ProgressPulseElementTest, ThePulseCentreEasesFromTheStartTowardsTheEndOfTheFill) {
  bar_->SetProgress(1.0f);
  bar_->SetBusy(true);
  struct Case {
    double advance;  // seconds to the next tick
    float phase;
    float green[8];
  };
  const Case cases[] = {
      {0.175, 0.25f, {0.125906f, 0.079122f, 0.014107f, 0.000714f, 0.000010f, 0, 0, 0}},
      {0.385, 0.8f, {0, 0, 0, 0.000001f, 0.000079f, 0.002978f, 0.031837f, 0.096566f}},
  };
  constexpr float kTolIntensity = 2e-6f;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "phase " << c.phase);
    PlayerLoop::RunFrame(c.advance);
    ASSERT_NEAR(bar_->pulsePhase(), c.phase, kTol);
    const auto keys = bar_->fillGradient().colorKeys();
    ASSERT_EQ(keys.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
      EXPECT_NEAR(keys[i].color.r, 1.0f, kTol) << "key " << i;
      EXPECT_NEAR(keys[i].color.g, c.green[i], kTolIntensity) << "key " << i;
      EXPECT_NEAR(keys[i].color.b, c.green[i], kTolIntensity) << "key " << i;
    }
  }
}

}  // namespace
}  // namespace appweave
