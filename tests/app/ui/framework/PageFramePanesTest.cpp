#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/core/AppState.h"
#include "app/ui/framework/CustomFieldElement.h"
#include "app/ui/framework/UiTexts.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "tests/app/ui/framework/ListsTestSupport.h"
#include "tests/app/ui/framework/PageFrameTestSupport.h"

namespace appweave {
namespace {

using engine::PlayerLoop;
using engine::StyleProperty;
using test_support::kBottomPaneDefault;
using test_support::kLeftPaneDefault;
using test_support::kRightPaneDefault;
using test_support::kTabStripWidth;
using test_support::kTopBarHeight;
using test_support::PageFrameTest;

constexpr float kTolPx = 1e-3f;

class RoutineHost : public engine::MonoBehaviour {};

bool Shown(engine::VisualElement* e) {
  return e->style().Get(StyleProperty::Display).enumValue == static_cast<int>(engine::DisplayStyle::Flex);
}

// The four edges as the offsets set them: top bar height, content row left, pane area right,
// centre column bottom.
struct Edges {
  float top, left, right, bottom;
};

class PanesTest : public PageFrameTest {
 protected:
  Edges Read() const {
    return Edges{InlinePx(frame_->ContentColumn(), StyleProperty::Top), InlinePx(frame_->ContentRow(), StyleProperty::Left),
                 InlinePx(frame_->PaneArea(), StyleProperty::Right), InlinePx(frame_->CenterColumn(), StyleProperty::Bottom)};
  }
  // Opening fractions of the four edges from the inline offsets.
  void ExpectOpen(float top, float left, float right, float bottom, float tol) const {
    const Edges e = Read();
    EXPECT_NEAR(e.top / kTopBarHeight, top, tol);
    EXPECT_NEAR((e.left + kLeftPaneDefault) / (kTabStripWidth + kLeftPaneDefault), left, tol);
    EXPECT_NEAR(e.right / kRightPaneDefault, right, tol);
    EXPECT_NEAR(e.bottom / kBottomPaneDefault, bottom, tol);
  }
};

TEST_F(PanesTest, IndicatorFlagsSetTheEdgesAndShowOnlyTheOpenEdgesHandles) {
  PaneFlags rightOnly;
  rightOnly.right = true;
  frame_->SetIndicatorFlags(rightOnly);
  ExpectOpen(0, 0, 1, 0, kTolPx);
  EXPECT_FALSE(Shown(frame_->LeftPaneHandle()));
  EXPECT_FALSE(Shown(frame_->BottomPaneHandle()));
  EXPECT_TRUE(Shown(frame_->RightPaneHandle()));
  // Laid out, the right pane shows at the right edge and the centre fills the rest.
  PlayerLoop::RunFrame(0.02);
  EXPECT_NEAR(frame_->RightPane()->worldBound().x, 1280 - kRightPaneDefault, kTolPx);
  EXPECT_NEAR(frame_->CenterView()->worldBound().width, 1280 - kRightPaneDefault, kTolPx);
  EXPECT_LT(frame_->LeftPane()->worldBound().xMax(), 0.0f + kTolPx);

  EXPECT_EQ(frame_->ShowFirstIndicatorOnly(), (PaneFlags{false, true, false, false, false}));
  ExpectOpen(1, 0, 0, 0, kTolPx);
  // The left offset clamps its fraction (and keeps it); the right one does not.
  frame_->SetLeftOffset(1.5f);
  frame_->SetRightOffset(1.5f);
  EXPECT_EQ(frame_->leftOpen(), 1.5f);
  EXPECT_NEAR(Read().left, kTabStripWidth, kTolPx);
  EXPECT_NEAR(Read().right, 1.5f * kRightPaneDefault, kTolPx);
}

TEST_F(PanesTest, LeftPaneDraggedBelowItsMinimumCollapsesStoresZeroAndStaysCollapsed) {
  frame_->SetIndicatorFlags(PaneFlags{true, true, true, true, false});
  PlayerLoop::RunFrame(0.02);
  test_support::PointerScript pointer(*panel_);
  const engine::Vector2 start = test_support::PointerScript::Centre(*frame_->LeftPaneHandle());
  pointer.MoveTo(start);
  PlayerLoop::RunFrame(0.02);
  EXPECT_TRUE(frame_->LeftPaneHandle()->ClassListContains(UiTexts::kPaneHotClass));  // hovered
  pointer.Press();
  PlayerLoop::RunFrame(0.02);
  pointer.MoveTo(engine::Vector2(start.x - (kLeftPaneDefault - 150), start.y));  // size 150
  PlayerLoop::RunFrame(0.02);
  EXPECT_EQ(InlinePx(frame_->LeftPane(), StyleProperty::Width), 0.0f);
  EXPECT_TRUE(frame_->LeftPane()->ClassListContains(UiTexts::kPaneCollapsedClass));
  EXPECT_TRUE(frame_->LeftPane()->ClassListContains(UiTexts::kPaneHotClass));
  EXPECT_EQ(frame_->LeftPane()->style().Get(StyleProperty::Visibility).enumValue, static_cast<int>(engine::Visibility::Hidden));
  EXPECT_EQ(AppState::Settings->LayoutSize0, -1.0f);  // stored only when the drag ends
  pointer.Release();
  PlayerLoop::RunFrame(0.02);
  EXPECT_EQ(AppState::Settings->LayoutSize0, 0.0f);
  EXPECT_FALSE(frame_->ResizeState(0)->IsDragging());

  // The next frame attached restores the stored 0: collapsed from the start.
  auto next = std::make_shared<CustomFieldElement>();
  next->SetTemplate(frame_->Template(), "PageFrame");
  panel_->visualTree().Add(next);
  EXPECT_EQ(InlinePx(next->LeftPane(), StyleProperty::Width), 0.0f);
  EXPECT_TRUE(next->LeftPane()->ClassListContains(UiTexts::kPaneCollapsedClass));
  EXPECT_EQ(InlinePx(next->PaneArea(), StyleProperty::Left), 0.0f);
}

TEST_F(PanesTest, DragsStopAtTheMaximumAndAFrameThatDoesNotResizeHidesItsHandles) {
  frame_->SetIndicatorFlags(PaneFlags{true, true, true, true, false});
  PlayerLoop::RunFrame(0.02);
  test_support::PointerScript pointer(*panel_);
  // The bottom pane grows when dragged up: by 100 from 200.
  engine::Vector2 start = test_support::PointerScript::Centre(*frame_->BottomPaneHandle());
  pointer.MoveTo(start);
  pointer.Press();
  PlayerLoop::RunFrame(0.02);
  pointer.MoveTo(engine::Vector2(start.x, start.y - 100));
  pointer.Release();
  PlayerLoop::RunFrame(0.02);
  EXPECT_NEAR(AppState::Settings->LayoutSize2, kBottomPaneDefault + 100, kTolPx);
  // The left pane stops at half the frame's width less the tab strip: 640 - 56.
  PlayerLoop::RunFrame(0.02);
  start = test_support::PointerScript::Centre(*frame_->LeftPaneHandle());
  pointer.MoveTo(start);
  pointer.Press();
  PlayerLoop::RunFrame(0.02);
  pointer.MoveTo(engine::Vector2(start.x + 900, start.y));
  pointer.Release();
  PlayerLoop::RunFrame(0.02);
  EXPECT_NEAR(AppState::Settings->LayoutSize0, 1280.0f / 2 - kTabStripWidth, kTolPx);

  // Not resizable: the handles hide and no stored size is restored.
  auto fixed = std::make_shared<CustomFieldElement>();
  fixed->SetResizable(false);
  fixed->SetTemplate(frame_->Template(), "PageFrame");
  panel_->visualTree().Add(fixed);
  EXPECT_FALSE(Shown(fixed->LeftPaneHandle()));
  EXPECT_FALSE(Shown(fixed->RightPaneHandle()));
  EXPECT_FALSE(Shown(fixed->BottomPaneHandle()));
  EXPECT_EQ(fixed->LeftPane()->style().Get(StyleProperty::Width).kind, engine::StyleData::Kind::Empty);
  EXPECT_EQ(fixed->ResizeState(0), nullptr);
}

// The bottom pane is never shown lower than 160 px: dragged from its 200 down by 40 it stays
// 160 high at the frame's foot (rows 640 to 800 of the 800 high panel) and 160 is kept; one
// pixel further it collapses, hidden, and 0 is kept.
TEST_F(PanesTest, TheBottomPaneDraggedBelowOneHundredSixtyPixelsCollapses) {
  struct Case {
    float drag;  // downwards, from the default 200
    float height;
    bool collapsed;
  };
  const Case cases[] = {{40.0f, 160.0f, false}, {41.0f, 0.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dragged down by " << c.drag);
    test_support::ClearStoredPaneSizes();
    frame_->SetPaneSize(2, kBottomPaneDefault);
    frame_->SetIndicatorFlags(PaneFlags{true, true, true, true, false});
    PlayerLoop::RunFrame(0.02);
    test_support::PointerScript pointer(*panel_);
    const engine::Vector2 start = test_support::PointerScript::Centre(*frame_->BottomPaneHandle());
    pointer.MoveTo(start);
    pointer.Press();
    PlayerLoop::RunFrame(0.02);
    pointer.MoveTo(engine::Vector2(start.x, start.y + c.drag));
    PlayerLoop::RunFrame(0.02);
    pointer.Release();
    PlayerLoop::RunFrame(0.02);
    PlayerLoop::RunFrame(0.02);
    EXPECT_EQ(InlinePx(frame_->BottomPane(), StyleProperty::Height), c.height);
    EXPECT_EQ(AppState::Settings->LayoutSize2, c.height);
    EXPECT_EQ(frame_->BottomPane()->ClassListContains(UiTexts::kPaneCollapsedClass), c.collapsed);
    EXPECT_EQ(frame_->BottomPane()->style().Get(StyleProperty::Visibility).enumValue == static_cast<int>(engine::Visibility::Hidden),
              c.collapsed);
    const engine::Rect pane = frame_->BottomPane()->worldBound();
    EXPECT_NEAR(pane.height, c.height, kTolPx);
    EXPECT_NEAR(pane.y, 800.0f - c.height, kTolPx);
    EXPECT_NEAR(frame_->CenterView()->worldBound().yMax(), 800.0f - c.height, kTolPx) << "the view above it reaches down to it";
  }
}

class TransitionTest : public PanesTest {
 protected:
  void SetUp() override {
    PanesTest::SetUp();
    host_ = engine::GameObject::Create("host");
    behaviour_ = host_->AddComponent<RoutineHost>();
  }
  void TearDown() override {
    engine::Object::DestroyImmediate(host_);
    PanesTest::TearDown();
  }
  engine::Ref<engine::GameObject> host_;
  engine::Ref<RoutineHost> behaviour_;
};

TEST_F(TransitionTest, AllClosedToAllOpenTakesTopThenBothSidesThenBottomInSixTenthsOfASecond) {
  frame_->ClearIndicators();
  const engine::Coroutine routine =
      behaviour_->StartCoroutine(frame_->CreateIndicatorRoutine(PaneFlags{}, PaneFlags{true, true, true, true, false}));
  constexpr double kStep = 1.0 / 64.0;  // exact in binary: the steps end on exact frame times
  auto runTo = [&, t = 0.0](double until) mutable {
    for (; t + kStep / 2 < until; t += kStep) PlayerLoop::RunFrame(kStep);
  };
  // Six frames (0.09375 s) into a step, eased out: 1 - (1 - 0.46875)^2.
  constexpr float kPart = 0.7177734375f;
  runTo(0.1);  // the top opening, the rest closed
  ExpectOpen(kPart, 0, 0, 0, 1e-3f);
  runTo(0.3);  // the top open (its step ended at 13/64 s); both sides together
  ExpectOpen(1, kPart, kPart, 0, 1e-3f);
  runTo(0.5);  // the sides open; the bottom
  ExpectOpen(1, 1, 1, kPart, 1e-3f);
  EXPECT_FALSE(routine.IsFinished());
  runTo(0.61);
  ExpectOpen(1, 1, 1, 1, kTolPx);
  EXPECT_TRUE(routine.IsFinished());
}

TEST_F(TransitionTest, ClosingOnlyTheLeftEdgeIsOneStepOfTwoTenths) {
  frame_->SetIndicatorFlags(PaneFlags{true, true, true, false, false});
  const engine::Coroutine routine = behaviour_->StartCoroutine(frame_->CreateIndicatorRoutine(
      PaneFlags{true, true, true, false, false}, PaneFlags{false, true, true, false, false}));
  PlayerLoop::RunFrames(6, 1.0 / 64.0);  // 0.09375 s: 1 - t^2 with t = 0.46875
  ExpectOpen(1, 1 - 0.46875f * 0.46875f, 1, 0, 1e-3f);
  PlayerLoop::RunFrames(7, 1.0 / 64.0);  // 0.203 s
  ExpectOpen(1, 0, 1, 0, kTolPx);
  EXPECT_TRUE(routine.IsFinished());
  // Equal layouts: nothing to do.
  const engine::Coroutine none = behaviour_->StartCoroutine(frame_->CreateIndicatorRoutine(PaneFlags{}, PaneFlags{}));
  EXPECT_TRUE(none.IsFinished());
}

}  // namespace
}  // namespace appweave
