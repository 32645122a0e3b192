// A scroll view inside another: the wheel scrolls the inner view while it can, and what the inner
// view cannot take, because it is at its end or reaches it within the step, scrolls the outer one.
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/input/Input.h"
#include "platform/engine/ui/ScrollView.h"
#include "tests/platform/engine/ui/UiTestSupport.h"

namespace engine {
namespace {

constexpr float kTolPx = 0.01f;

class NestedScrollViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlayerLoop::Reset();
    panel.SetScreenSize(400, 300);
    // The outer view, 100 px high, holds the inner view (80 px) and 60 px below it: 40 px to
    // scroll. The inner view holds 170 px: 90 px to scroll. One notch is 18 px.
    outer = std::make_shared<ScrollView>();
    test_support::SetInline(*outer, "width: 100px; height: 100px");
    inner = std::make_shared<ScrollView>();
    test_support::SetInline(*inner, "height: 80px; flex-shrink: 0");
    inner->Add(test_support::Make("inner-content", "height: 170px"));
    outer->Add(inner);
    outer->Add(test_support::Make("below", "height: 60px; flex-shrink: 0"));
    panel.visualTree().Add(outer);
    for (int i = 0; i < 3; ++i) panel.UpdateStylesAndLayout();
  }
  void TearDown() override {
    Input::Source().Reset();
    PlayerLoop::Reset();
  }
  // Wheel notches down the page with the pointer over the inner view.
  void WheelDown(float notches) {
    Input::Source().SetMousePosition(Vector3(50, 300 - 10, 0));
    Input::Source().AddScroll(Vector2(0, -notches));
    PlayerLoop::RunFrame(0.016);
  }

  Panel panel;
  std::shared_ptr<ScrollView> outer, inner;
};

TEST_F(NestedScrollViewTest, TheInnerViewTakesTheWheelUntilItsEndAndPassesOnTheRest) {
  struct Step {
    const char* what;
    float startInner, startOuter;
    float notches;
    float inner, outer;  // px after the step
  };
  const Step steps[] = {
      {"inside the inner range: the inner view keeps it all", 0, 0, 2, 36, 0},
      {"reaching the end within the step: 10 px inside, 26 px outside", 80, 0, 2, 90, 26},
      {"at the end already: the whole step goes out", 90, 0, 1, 90, 18},
      {"upwards at the top: the whole step goes out", 0, 30, -1, 0, 12},
      {"upwards reaching the top: 8 px inside, 28 px outside", 8, 30, -2, 0, 2},
      {"both at their ends: nothing moves", 90, 40, 3, 90, 40},
  };
  for (const Step& s : steps) {
    inner->SetScrollOffset(Vector2(0, s.startInner));
    outer->SetScrollOffset(Vector2(0, s.startOuter));
    WheelDown(s.notches);
    EXPECT_NEAR(inner->scrollOffset().y, s.inner, kTolPx) << s.what;
    EXPECT_NEAR(outer->scrollOffset().y, s.outer, kTolPx) << s.what;
  }
}

}  // namespace
}  // namespace engine
