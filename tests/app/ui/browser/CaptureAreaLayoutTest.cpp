// The capture area page laid out on a 1280 x 800 screen while editing: the frame's top bar (48 px),
// tab strip (56 px) and left (260 px) and right (280 px) panes are open, so the page's centre is
// x 316..1000, y 48..800. The body (20 px in, 50 px down, ending 10 px above the bottom edge) is
// too short for the 500 px map and the 200 px it draws below it, so the map frame shrinks and
// scrolls while the rows above it, the height row below it and the apply button stay on the
// screen.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/base/Screen.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/Scroller.h"
#include "tests/app/ui/browser/SetupPagesTestSupport.h"

namespace appweave::browser {
namespace {

constexpr float kTolPx = 0.01f;
constexpr float kTolAlpha = 1e-3f;
// Shrunk boxes are laid on the layout's rounding grid: a third of a pixel either way.
constexpr float kTolShrunkPx = 0.34f;

class CaptureAreaLayoutTest : public CaptureAreaPageTest {
 protected:
  void SetUp() override {
    engine::Screen::SetResolution(1280, 800);
    CaptureAreaPageTest::SetUp();
    // Editing: the introduction and the start button hide, the apply button shows.
    AppState::NavigationState.First = true;
    Frames(2);
  }
  void TearDown() override {
    CaptureAreaPageTest::TearDown();
    engine::Screen::SetResolution(1920, 1080);
  }
  // The panel box of the picture's square beyond the map's top point (map element x 200..300,
  // y 600..700).
  engine::Rect Square() {
    const engine::Vector2 a = Map().LocalToWorld(engine::Vector2(200.0f, 600.0f));
    const engine::Vector2 b = Map().LocalToWorld(engine::Vector2(300.0f, 700.0f));
    return engine::Rect(a.x, a.y, b.x - a.x, b.y - a.y);
  }
};

void ExpectBox(const engine::Rect& got, const engine::Rect& want, const std::string& what, float tol = kTolPx) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
  EXPECT_NEAR(got.width, want.width, tol) << what;
  EXPECT_NEAR(got.height, want.height, tol) << what;
}

void ExpectInside(const engine::Rect& inner, const engine::Rect& outer, const std::string& what) {
  EXPECT_GE(inner.x, outer.x - kTolPx) << what;
  EXPECT_GE(inner.y, outer.y - kTolPx) << what;
  EXPECT_LE(inner.x + inner.width, outer.x + outer.width + kTolPx) << what;
  EXPECT_LE(inner.y + inner.height, outer.y + outer.height + kTolPx) << what;
}

TEST_F(CaptureAreaLayoutTest, OnA1280By800ScreenTheMapFrameScrollsToTheSquareAndTheButtonsStayOnScreen) {
  const engine::Rect screen(0.0f, 0.0f, 1280.0f, 800.0f);
  // The body: x 316 + 20, y 48 + 50 down to 800 - 10. The help row (30) and the hold buttons'
  // row (30) come first; each hold button is 70 px wide with 4 px after it.
  ExpectBox(page->Body().worldBound(), {336.0f, 98.0f, 540.0f, 692.0f}, "body");
  const char* holdNames[] = {"raise", "lower", "tilt -", "tilt +"};
  engine::VisualElement* hold[] = {&page->RaiseButton(), &page->LowerButton(), &page->TiltNegativeButton(),
                                   &page->TiltPositiveButton()};
  for (int i = 0; i < 4; ++i) {
    ExpectBox(hold[i]->worldBound(), {336.0f + 74.0f * static_cast<float>(i), 128.0f, 70.0f, 28.0f}, holdNames[i]);
    ExpectInside(hold[i]->worldBound(), screen, holdNames[i]);
  }
  // The frame gets what the rows, the height row (22) and the apply button (28) leave:
  // 692 - 60 - 22 - 28 = 582 of its 700 px, so its content (the map and the room below it)
  // scrolls by 118 px.
  auto* scrolling = dynamic_cast<engine::ScrollView*>(&page->MapFrame());
  ASSERT_NE(scrolling, nullptr);
  engine::ScrollView& frame = *scrolling;
  const engine::Rect view = frame.contentViewport().worldBound();
  ExpectBox(view, {336.0f, 158.0f, 520.0f, 582.0f}, "map frame");
  // The height row stands below the frame, never under what the map draws beneath itself.
  ExpectBox(page->HeightSlider().worldBound(), {336.0f, 740.0f, 540.0f, 22.0f}, "height row");
  ExpectBox(page->ApplyButton().worldBound(), {336.0f, 762.0f, 120.0f, 28.0f}, "apply");
  ExpectInside(page->ApplyButton().worldBound(), screen, "apply");
  ExpectInside(view, screen, "map frame");

  // Unscrolled: the whole map is in view at 100 px a metre; the square lies below the frame.
  ExpectBox(Map().worldBound(), {336.0f, 158.0f, 500.0f, 500.0f}, "map");
  ExpectInside(Map().worldBound(), view, "map");
  EXPECT_NEAR(page->MapScale(), 100.0f, kTolPx);
  ExpectBox(Square(), {536.0f, 758.0f, 100.0f, 100.0f}, "square, unscrolled");

  // Scrolled to the end (a larger offset is held to the range): the square ends at the frame's
  // bottom edge, the map 118 px higher, the buttons where they were.
  frame.SetScrollOffset(engine::Vector2(0.0f, 1000.0f));
  Frames(1);
  EXPECT_NEAR(frame.scrollOffset().y, 118.0f, kTolPx);
  ExpectBox(Square(), {536.0f, 640.0f, 100.0f, 100.0f}, "square, scrolled");
  ExpectInside(Square(), view, "square, scrolled");
  ExpectBox(Map().worldBound(), {336.0f, 40.0f, 500.0f, 500.0f}, "map, scrolled");
  ExpectBox(page->HeightSlider().worldBound(), {336.0f, 740.0f, 540.0f, 22.0f}, "height row, scrolled");
  ExpectBox(page->ApplyButton().worldBound(), {336.0f, 762.0f, 120.0f, 28.0f}, "apply, scrolled");

  // On 1920 x 1080 the frame has its 700 px (158..858): nothing scrolls, the offset goes back to
  // 0 and the square lies inside the frame. (A new screen size alone does not mark the panel for
  // layout.)
  engine::Screen::SetResolution(1920, 1080);
  Map().panel()->visualTree().MarkLayoutDirty();
  Frames(2);
  EXPECT_NEAR(frame.scrollOffset().y, 0.0f, kTolPx);
  ExpectBox(frame.contentViewport().worldBound(), {336.0f, 158.0f, 520.0f, 700.0f}, "map frame, 1920 x 1080");
  ExpectBox(Square(), {536.0f, 758.0f, 100.0f, 100.0f}, "square, 1920 x 1080");
  ExpectBox(page->HeightSlider().worldBound(), {336.0f, 858.0f, 540.0f, 22.0f}, "height row, 1920 x 1080");
  ExpectBox(page->ApplyButton().worldBound(), {336.0f, 880.0f, 120.0f, 28.0f}, "apply, 1920 x 1080");
}

// The map frame's scroll bar is drawn only while in use, as every page's: when it is not, it lies
// over the frame's right edge unseen; in use it is a light bar.
TEST_F(CaptureAreaLayoutTest, TheMapFramesScrollBarShowsOnlyWhileInUse) {
  auto* scrolling = dynamic_cast<engine::ScrollView*>(&page->MapFrame());
  ASSERT_NE(scrolling, nullptr);
  engine::Scroller& bar = scrolling->verticalScroller();
  // There is something to scroll, so the bar is laid out along the frame's right edge.
  EXPECT_NE(bar.resolvedStyle().display(), engine::DisplayStyle::None);
  ExpectBox(bar.worldBound(), {846.0f, 158.0f, 10.0f, 582.0f}, "bar");
  EXPECT_EQ(bar.resolvedStyle().visibility(), engine::Visibility::Hidden);
  bar.AddToClassList("scroller--visible");
  Frames(1);
  EXPECT_EQ(bar.resolvedStyle().visibility(), engine::Visibility::Visible);
  EXPECT_NEAR(bar.resolvedStyle().backgroundColor().a, 0.25f, kTolAlpha);
}

// On a 1280 x 720 screen the page lies in flow as on any other: the body keeps its place, and
// the views' column (20 px right of the body, y 98 down to 720 - 10) is 612 px tall, short of the
// three 200 px views with their 6 px gaps and the 22 px status line (640): each view gives up a
// third of the 28 px, so the status line ends 10 px above the screen's bottom edge.
TEST_F(CaptureAreaLayoutTest, OnA1280By720ScreenTheThreeViewsShrinkAlikeAndTheStatusLineStaysOnScreen) {
  engine::Screen::SetResolution(1280, 720);
  Map().panel()->visualTree().MarkLayoutDirty();
  Frames(2);
  ExpectBox(page->Body().worldBound(), {336.0f, 98.0f, 540.0f, 612.0f}, "body");
  constexpr float kView = 200.0f - 28.0f / 3.0f;
  engine::VisualElement* views[] = {&page->ViewportA(), &page->ViewportB(), &page->ViewportC()};
  const char* names[] = {"front", "side", "overview"};
  for (int i = 0; i < 3; ++i) {
    ExpectBox(views[i]->worldBound(), {896.0f, 98.0f + (kView + 6.0f) * static_cast<float>(i), 300.0f, kView}, names[i],
              kTolShrunkPx);
  }
  engine::VisualElement& status = *page->ViewportArea().Q("area-status");
  ExpectBox(status.worldBound(), {896.0f, 688.0f, 310.0f, 22.0f}, "status");
  ExpectBox(page->ApplyButton().worldBound(), {336.0f, 682.0f, 120.0f, 28.0f}, "apply");

  // On 1080 lines every view has its 200 px and the status line follows the third.
  engine::Screen::SetResolution(1920, 1080);
  Map().panel()->visualTree().MarkLayoutDirty();
  Frames(2);
  ExpectBox(page->ViewportC().worldBound(), {896.0f, 510.0f, 300.0f, 200.0f}, "overview, 1920 x 1080");
  ExpectBox(status.worldBound(), {896.0f, 716.0f, 310.0f, 22.0f}, "status, 1920 x 1080");
}

}  // namespace
}  // namespace appweave::browser
