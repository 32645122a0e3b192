// Self-hiding scroll bars: shown while the pointer is over their view, while dragged or scrolled,
// hidden 1 s (real time) after the activity ends, never during a drag; views made after the
// installation are hooked when the pointer reaches them; hooking twice adds nothing.
#include <gtest/gtest.h>

#include <memory>

#include "app/ui/pages/PageTexts.h"
#include "app/ui/pages/ScrollerAutoHide.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/ui/ScrollView.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"

namespace appweave::ui {
namespace {

class HookHost : public engine::MonoBehaviour {};

class ScrollerAutoHideTest : public test_support::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    MakePanel<HookHost>(R"(<Document>
      <ScrollView name="view" style="position: absolute; left: 100px; top: 100px; width: 200px; height: 200px">
        <VisualElement style="height: 800px"/>
      </ScrollView>
      <VisualElement name="outside" style="position: absolute; left: 600px; top: 600px; width: 20px; height: 20px"/>
      <VisualElement name="later" style="position: absolute; left: 900px; top: 100px; width: 200px; height: 200px"/>
    </Document>)");
    Frames(3);
    UiEventHooks::InstallOnce(Root());
  }
  engine::ScrollView& View() { return Find<engine::ScrollView>("view"); }
  engine::Scroller& Bar() { return View().verticalScroller(); }
  static bool Shown(engine::Scroller& bar) { return bar.ClassListContains(PageTexts::kScrollerVisibleClass); }
  // Frames of 0.1 s of game and real time (the bars' hide task runs on real time).
  static void Wait(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 0.1) engine::PlayerLoop::RunFrame(0.1, 0.1);
  }
  void MoveTo(engine::VisualElement& element) {
    MoveMouse(CentreOf(element));
    Frame();
  }

  appweave::test_support::ScopedSeam<IUiEventHooks> hooks_{std::make_shared<PageUiEventHooks>()};
};

TEST_F(ScrollerAutoHideTest, ShownWhileThePointerIsOverTheViewAndHiddenASecondAfterItLeaves) {
  EXPECT_TRUE(Bar().ClassListContains(PageTexts::kAutoScrollerClass));
  EXPECT_FALSE(Shown(Bar()));
  MoveTo(View());
  EXPECT_TRUE(Shown(Bar()));
  Wait(3.0);
  EXPECT_TRUE(Shown(Bar()));  // the pointer stays over the view
  MoveTo(Find("outside"));
  Wait(0.8);
  EXPECT_TRUE(Shown(Bar()));
  Wait(0.4);
  EXPECT_FALSE(Shown(Bar()));
}

TEST_F(ScrollerAutoHideTest, AScrollShowsTheBarAndTheLastOneCountsForTheSecond) {
  View().SetScrollOffset(engine::Vector2(0, 100));
  EXPECT_TRUE(Shown(Bar()));
  Wait(0.6);
  View().SetScrollOffset(engine::Vector2(0, 200));  // re-arms the hiding
  Wait(0.6);
  EXPECT_TRUE(Shown(Bar()));
  Wait(0.6);
  EXPECT_FALSE(Shown(Bar()));
}

TEST_F(ScrollerAutoHideTest, ABarBeingDraggedStaysShownOutsideItsViewUntilTheDragEndsAndASecondPasses) {
  Frames(2);  // the bar is laid out once displayed
  MoveTo(Bar());
  engine::Input::Source().SetMouseButton(0, true);
  Frame();
  EXPECT_EQ(PanelOf().GetCapturingElement(0), &Bar());
  MoveTo(Find("outside"));  // the pointer leaves the view, the drag goes on
  Wait(2.0);
  EXPECT_TRUE(Shown(Bar()));
  EXPECT_GT(View().scrollOffset().y, 0.0f);
  engine::Input::Source().SetMouseButton(0, false);
  Frame();
  Wait(0.8);
  EXPECT_TRUE(Shown(Bar()));
  Wait(0.4);
  EXPECT_FALSE(Shown(Bar()));
}

TEST_F(ScrollerAutoHideTest, AViewMadeLaterIsHookedWhenThePointerReachesItAndOnlyOnce) {
  auto later = std::make_shared<engine::ScrollView>();
  later->style().SetNumber(engine::StyleProperty::FlexGrow, 1);
  auto tall = std::make_shared<engine::VisualElement>();
  tall->style().SetLength(engine::StyleProperty::Height, engine::Length::Pixels(800));
  later->Add(tall);
  Find("later").Add(later);
  Frames(2);
  engine::Scroller& bar = later->verticalScroller();
  EXPECT_FALSE(bar.ClassListContains(PageTexts::kAutoScrollerClass));
  const std::size_t tasks = bar.scheduledItems().size();
  MoveMouse(CentreOf(*tall));
  Frame();
  MoveMouse(CentreOf(*tall) + engine::Vector2(5, 5));
  Frame();
  EXPECT_TRUE(bar.ClassListContains(PageTexts::kAutoScrollerClass));
  EXPECT_EQ(bar.scheduledItems().size(), tasks + 1);
  // Hooking again, by hand or by the root's second installation, adds nothing.
  UiEventHooks::AutoHideScroller(bar);
  UiEventHooks::HookEnclosingScrollViews(*tall);
  UiEventHooks::InstallOnce(Root());
  EXPECT_EQ(bar.scheduledItems().size(), tasks + 1);
  // The first move entered the view before its bars were hooked; a scroll shows the bar.
  later->SetScrollOffset(engine::Vector2(0, 50));
  EXPECT_TRUE(Shown(bar));
}

}  // namespace
}  // namespace appweave::ui
