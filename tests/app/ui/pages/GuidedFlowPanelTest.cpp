// The guided flow panel: step markers, sliding to a step, opening and closing the footer.
#include <gtest/gtest.h>

#include "app/foundation/Errors.h"
#include "tests/app/ui/pages/GuidedFlowTestSupport.h"

namespace appweave::ui {
namespace {

namespace T = GuidedFlowTexts;
using test_support::GuidedFlowTest;

constexpr float kTolPercent = 1e-4f;

float InlineLeftPercent(engine::VisualElement& element) {
  return element.style().Get(engine::StyleProperty::Left).length.value;
}

TEST_F(GuidedFlowTest, StepMarkersShowTheCountAndRefuseOthers) {
  MakeFlowPage();
  const auto markers = Root().Query({}, T::kMarkerClass);
  ASSERT_EQ(markers.size(), 4u);
  EXPECT_TRUE(flow->ShowStepMarkers(0).empty());
  for (auto* marker : markers) EXPECT_FALSE(UiPanelBase::IsShown(*marker));
  const auto all = flow->ShowStepMarkers(4);
  EXPECT_EQ(all, markers);
  for (auto* marker : markers) EXPECT_TRUE(UiPanelBase::IsShown(*marker));
  const auto two = flow->ShowStepMarkers(2);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_TRUE(UiPanelBase::IsShown(*markers[1]));
  EXPECT_FALSE(UiPanelBase::IsShown(*markers[2]));
  EXPECT_THROW(flow->ShowStepMarkers(-1), IndexError);
  EXPECT_THROW(flow->ShowStepMarkers(5), IndexError);
}

TEST_F(GuidedFlowTest, SlideMarksOneStepAndMovesTheContent) {
  MakeFlowPage();
  flow->StepMarkers = flow->ShowStepMarkers(3);
  flow->StepIndex = 2;
  auto& section = flow->GetSection2();
  flow->SlideToStep(section);
  EXPECT_NEAR(InlineLeftPercent(section), -200.0f, kTolPercent);
  EXPECT_FALSE(flow->StepMarkers[0]->ClassListContains(T::kActiveClass));
  EXPECT_FALSE(flow->StepMarkers[1]->ClassListContains(T::kActiveClass));
  EXPECT_TRUE(flow->StepMarkers[2]->ClassListContains(T::kActiveClass));
  GuidedFlowPanel::MarkActiveElement(flow->StepMarkers, 7);
  for (auto* marker : flow->StepMarkers) EXPECT_FALSE(marker->ClassListContains(T::kActiveClass));
}

TEST_F(GuidedFlowTest, OpeningSwitchesTheSectionClassesAndClosingHides) {
  MakeFlowPage();
  auto& frame = *Root().Q({}, T::kFrameClass);
  auto& root = flow->GetFooterRoot();
  const auto open = [&](engine::VisualElement& section, int markers) {
    const engine::Coroutine routine = flow->StartCoroutine(flow->OpenFooterRoutine(section, markers, 1));
    Frames(3);
    EXPECT_TRUE(routine.IsFinished());
  };
  open(flow->GetSection2(), 3);
  EXPECT_TRUE(UiPanelBase::IsShown(root));
  EXPECT_TRUE(UiPanelBase::IsShown(flow->GetSection2()));
  EXPECT_FALSE(UiPanelBase::IsShown(flow->GetSection1()));
  EXPECT_TRUE(frame.ClassListContains(T::kFrameSection2Class));
  EXPECT_EQ(flow->StepIndex, 1);
  EXPECT_EQ(flow->StepMarkers.size(), 3u);
  EXPECT_NEAR(InlineLeftPercent(flow->GetSection2()), -100.0f, kTolPercent);

  open(flow->GetSection1(), 2);
  EXPECT_TRUE(frame.ClassListContains(T::kFrameSection1Class));
  EXPECT_FALSE(frame.ClassListContains(T::kFrameSection2Class));
  EXPECT_FALSE(UiPanelBase::IsShown(flow->GetSection2()));

  open(flow->GetSection5(), 4);
  for (auto c : {T::kFrameSection1Class, T::kFrameSection2Class, T::kFrameSection4Class}) {
    EXPECT_FALSE(frame.ClassListContains(c)) << c;
  }
  flow->StartCoroutine(flow->CloseFooterRoutine());
  EXPECT_FALSE(UiPanelBase::IsShown(root));
  flow->StartCoroutine(flow->CloseFooterRoutine());  // already hidden: stays hidden
  EXPECT_FALSE(UiPanelBase::IsShown(root));
}

TEST_F(GuidedFlowTest, AMissingFooterIsAnErrorNamingIt) {
  MakeFlowPage();
  auto& root = flow->GetFooterRoot();
  root.SetName("renamed");
  try {
    flow->GetFooterRoot();
    FAIL() << "no error";
  } catch (const InvalidDataError& error) {
    EXPECT_NE(std::string(error.what()).find(T::kFooterRoot), std::string::npos);
  }
}

}  // namespace
}  // namespace appweave::ui
