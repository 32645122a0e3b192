// The scroll bars of a scroll view: displayed only while the content overflows along them, their
// value following the offset (with a change event that stops at the view), and a drag on a bar
// scrolling the view.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/UiScriptDriver.h"
#include "tests/platform/engine/ui/UiTestSupport.h"

namespace engine {
namespace {

constexpr float kTolPx = 0.01f;

class ScrollerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlayerLoop::Reset();
    panel.SetScreenSize(400, 300);
    view = std::make_shared<ScrollView>();
    view->SetName("view");
    test_support::SetInline(*view, "width: 100px; height: 100px");
    // 400 px of content in a 100 px viewport: 300 px to scroll.
    view->Add(test_support::Make("tall", "height: 400px"));
    panel.visualTree().Add(view);
    panel.visualTree().RegisterCallback<ChangeEvent<float>>([this](ChangeEvent<float>&) { ++changesAtRoot; });
    Settle();
  }
  // Geometry callbacks display or hide a bar: lay out again after them.
  void Settle() {
    for (int i = 0; i < 3; ++i) panel.UpdateStylesAndLayout();
  }
  void TearDown() override { PlayerLoop::Reset(); }
  static bool Displayed(VisualElement& e) { return e.resolvedStyle().display() != DisplayStyle::None; }

  Panel panel;
  std::shared_ptr<ScrollView> view;
  int changesAtRoot = 0;
};

TEST_F(ScrollerTest, OnlyTheOverflowingDirectionsBarIsDisplayed) {
  Scroller& vertical = view->verticalScroller();
  Scroller& horizontal = view->horizontalScroller();
  EXPECT_EQ(vertical.direction(), ScrollerDirection::Vertical);
  EXPECT_TRUE(vertical.ClassListContains(Scroller::kClass));
  EXPECT_TRUE(horizontal.ClassListContains(Scroller::kHorizontalClass));
  EXPECT_TRUE(Displayed(vertical));
  EXPECT_FALSE(Displayed(horizontal));
  EXPECT_NEAR(vertical.highValue(), 300.0f, kTolPx);
  EXPECT_NEAR(horizontal.highValue(), 0.0f, kTolPx);
  // The bar lies over the viewport's right edge and takes no room from the content.
  EXPECT_NEAR(vertical.layout().x, 90.0f, kTolPx);
  EXPECT_NEAR(vertical.layout().height, 100.0f, kTolPx);
  EXPECT_NEAR(view->contentViewport().layout().width, 100.0f, kTolPx);

  // Content that fits: the bar goes.
  test_support::SetInline(*view->contentContainer()->Children()[0], "height: 50px");
  Settle();
  EXPECT_FALSE(Displayed(vertical));
  EXPECT_NEAR(vertical.highValue(), 0.0f, kTolPx);
}

// The thumb spans the view's share of its content and stands where the offset puts it: 100 px of
// 400 in view is a 25 px thumb on the 100 px bar, at 0, then 75 px * 120/300 = 30 px, then 75 px.
TEST_F(ScrollerTest, TheThumbShowsHowMuchIsInViewAndWhere) {
  Scroller& vertical = view->verticalScroller();
  VisualElement& thumb = vertical.thumb();
  EXPECT_TRUE(thumb.ClassListContains(Scroller::kThumbClass));
  EXPECT_EQ(thumb.pickingMode, PickingMode::Ignore);  // a press on it is the bar's
  EXPECT_NEAR(vertical.viewFraction(), 0.25f, 1e-6f);
  struct Step {
    float offset, top;
  } steps[] = {{0.0f, 0.0f}, {120.0f, 30.0f}, {300.0f, 75.0f}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.offset);
    view->SetScrollOffset(Vector2(0, step.offset));
    Settle();
    EXPECT_NEAR(thumb.layout().y, step.top, kTolPx);
    EXPECT_NEAR(thumb.layout().height, 25.0f, kTolPx);
    EXPECT_NEAR(thumb.layout().width, 10.0f, kTolPx);
  }
  // Twice the content: half the share.
  test_support::SetInline(*view->contentContainer()->Children()[0], "height: 800px");
  Settle();
  EXPECT_NEAR(thumb.layout().height, 12.5f, kTolPx);
}

TEST_F(ScrollerTest, TheBarFollowsTheOffsetAndItsEventsStopAtTheView) {
  Scroller& vertical = view->verticalScroller();
  std::vector<float> values;
  vertical.RegisterValueChangedCallback([&](ChangeEvent<float>& e) { values.push_back(e.newValue); });
  view->SetScrollOffset(Vector2(0, 120));
  view->SetScrollOffset(Vector2(0, 999));  // clamped to the range
  ASSERT_EQ(values.size(), 2u);
  EXPECT_NEAR(values[0], 120.0f, kTolPx);
  EXPECT_NEAR(values[1], 300.0f, kTolPx);
  EXPECT_NEAR(vertical.value(), 300.0f, kTolPx);
  // Set on the bar, the offset follows.
  vertical.SetValue(30.0f);
  EXPECT_NEAR(view->scrollOffset().y, 30.0f, kTolPx);
  EXPECT_EQ(changesAtRoot, 0);
}

TEST_F(ScrollerTest, DraggingTheBarScrollsTheView) {
  auto far = test_support::Make("below", "position: absolute; left: 95px; top: 250px; width: 4px; height: 4px");
  panel.visualTree().Add(far);
  Settle();
  view->verticalScroller().SetName("bar");
  int leaves = 0;
  view->RegisterCallback<PointerLeaveEvent>([&](PointerLeaveEvent&) { ++leaves; });
  // From the bar's middle (t = 0.5) to below the view: captured, so it ends at the bottom.
  ASSERT_TRUE(UiScriptDriver::Drag("bar", "below"));
  PlayerLoop::RunFrame(0.016);
  EXPECT_NEAR(view->scrollOffset().y, 300.0f, kTolPx);
  EXPECT_EQ(panel.GetCapturingElement(0), nullptr);
  // Released outside the view: the view is left at the release, not at the next move.
  EXPECT_EQ(leaves, 1);
}

}  // namespace
}  // namespace engine
