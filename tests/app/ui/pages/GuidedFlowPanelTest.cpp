// The guided flow panel: step markers, sliding to a step, opening and closing the footer.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/foundation/Errors.h"
#include "tests/app/ui/pages/GuidedFlowTestSupport.h"

namespace appweave::ui {
namespace {

namespace T = GuidedFlowTexts;
using test_support::GuidedFlowTest;

// Exercises a guided footer panel directly through its own methods, without clicking. Each test
// builds a fresh page through the fixture, then drives `flow` by setting its marker list and step
// index or by starting its open and close routines. Results are read at three levels: the inline
// left offset, class names, and resolved style, the last after frames have run. The marker list
// and the step index are the shared state that sliding works from, so both have to be in place
// before a slide.
constexpr float kTolPercent = 1e-4f;
// A colour channel read back from the sheet, on the 0-255 scale.
constexpr float kTolChannel = 0.01f;

// Returns the bare number of the inline left value and does not check its unit. The tests expect
// -100 times the step index, so step 2 reads -200.
float InlineLeftPercent(engine::VisualElement& element) {
  return element.style().Get(engine::StyleProperty::Left).length.value;
}

TEST_F(GuidedFlowTest, StepMarkersShowTheCountAndRefuseOthers) {
  MakeFlowPage();
  const auto markers = Root().Query({}, T::kMarkerClass);
  ASSERT_EQ(markers.size(), 4u);
  // Zero is a valid count: the returned list is empty and all four markers are hidden.
  EXPECT_TRUE(flow->ShowStepMarkers(0).empty());
  for (auto* marker : markers) EXPECT_FALSE(UiPanelBase::IsShown(*marker));
  const auto all = flow->ShowStepMarkers(4);
  EXPECT_EQ(all, markers);
  for (auto* marker : markers) EXPECT_TRUE(UiPanelBase::IsShown(*marker));
  // Going down from four to two has to hide markers shown earlier: index 1 stays shown and index 2
  // disappears.
  const auto two = flow->ShowStepMarkers(2);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_TRUE(UiPanelBase::IsShown(*markers[1]));
  EXPECT_FALSE(UiPanelBase::IsShown(*markers[2]));
  // With four markers in the document the accepted counts run from 0 to 4; one step outside either
  // end throws instead of being clamped.
  EXPECT_THROW(flow->ShowStepMarkers(-1), IndexError);
  EXPECT_THROW(flow->ShowStepMarkers(5), IndexError);
}

TEST_F(GuidedFlowTest, SlideMarksOneStepAndMovesTheContent) {
  MakeFlowPage();
  // Showing markers only returns the list, so the test stores it itself; the slide then reads this
  // list and the step index set below.
  flow->StepMarkers = flow->ShowStepMarkers(3);
  flow->StepIndex = 2;
  auto& section = flow->GetSection2();
  flow->SlideToStep(section);
  EXPECT_NEAR(InlineLeftPercent(section), -200.0f, kTolPercent);
  EXPECT_FALSE(flow->StepMarkers[0]->ClassListContains(T::kActiveClass));
  EXPECT_FALSE(flow->StepMarkers[1]->ClassListContains(T::kActiveClass));
  EXPECT_TRUE(flow->StepMarkers[2]->ClassListContains(T::kActiveClass));
  // Index 7 lies past the three markers. It is no error: no marker matches, and the one that was
  // active loses its class too.
  GuidedFlowPanel::MarkActiveElement(flow->StepMarkers, 7);
  for (auto* marker : flow->StepMarkers) EXPECT_FALSE(marker->ClassListContains(T::kActiveClass));
}

// Only the page in view is visible: a page slid beside the footer would leave its buttons cut at
// the footer's edge, reachable by the focus.
TEST_F(GuidedFlowTest, SlidingHidesEveryStepPageButTheOneInView) {
  MakeFlowPage();
  // Reads the resolved visibility, not the inline one, so a value inherited from an ancestor or
  // set by a sheet counts as well.
  const auto visible = [](engine::VisualElement& page) {
    return page.resolvedStyle().visibility() == engine::Visibility::Visible;
  };
  auto& search = FooterPart(T::kSearchPane);
  auto& confirm = FooterPart(T::kConfirmPane);
  const auto guide = flow->GetSection2().Query({}, T::kStepPageClass);
  ASSERT_EQ(guide.size(), 3u);
  struct Case {
    engine::VisualElement* section;
    std::int32_t step;
    std::vector<engine::VisualElement*> pages;
    std::vector<bool> shown;
  };
  // Each section is visited at a later step first and then at an earlier one, so a page hidden by
  // the first slide must become visible again in the second.
  const Case cases[] = {
      {&flow->GetSection1(), 1, {&search, &confirm}, {false, true}},
      {&flow->GetSection1(), 0, {&search, &confirm}, {true, false}},
      {&flow->GetSection2(), 2, guide, {false, false, true}},
      {&flow->GetSection2(), 1, guide, {false, true, false}},
  };
  for (const Case& c : cases) {
    flow->StepIndex = c.step;
    flow->SlideToStep(*c.section);
    // Resolved style is brought up to date by a frame; without it the checks could read the
    // visibility from before the slide.
    Frames(1);
    for (std::size_t i = 0; i < c.pages.size(); ++i) {
      EXPECT_EQ(visible(*c.pages[i]), c.shown[i]) << c.section->name() << " at step " << c.step << ", page " << i;
    }
  }
}

TEST_F(GuidedFlowTest, OpeningSwitchesTheSectionClassesAndClosingHides) {
  MakeFlowPage();
  auto& frame = *Root().Q({}, T::kFrameClass);
  auto& root = flow->GetFooterRoot();
  // Opens a section with the given number of markers at step index 1 and requires the routine to
  // end within three frames.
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
  // The index comes from the routine's last argument, and the content is already slid to it: -100
  // times 1 gives -100.
  EXPECT_EQ(flow->StepIndex, 1);
  EXPECT_EQ(flow->StepMarkers.size(), 3u);
  EXPECT_NEAR(InlineLeftPercent(flow->GetSection2()), -100.0f, kTolPercent);

  // The second section is still open here, so opening the first must also take away the other's
  // frame class and hide it.
  open(flow->GetSection1(), 2);
  EXPECT_TRUE(frame.ClassListContains(T::kFrameSection1Class));
  EXPECT_FALSE(frame.ClassListContains(T::kFrameSection2Class));
  EXPECT_FALSE(UiPanelBase::IsShown(flow->GetSection2()));

  // This section has none of the three frame classes, so the class left by the section opened
  // before it must be removed with nothing put in its place.
  open(flow->GetSection5(), 4);
  for (auto c : {T::kFrameSection1Class, T::kFrameSection2Class, T::kFrameSection4Class}) {
    EXPECT_FALSE(frame.ClassListContains(c)) << c;
  }
  // No frame runs before the check, so the footer has to be hidden by the time starting the
  // routine returns.
  flow->StartCoroutine(flow->CloseFooterRoutine());
  EXPECT_FALSE(UiPanelBase::IsShown(root));
  flow->StartCoroutine(flow->CloseFooterRoutine());  // already hidden: stays hidden
  EXPECT_FALSE(UiPanelBase::IsShown(root));
}

// The footer is its own frame: the open section's colour is the footer's fill, with no layer of
// its own lying over the bar, the section and the markers.
TEST_F(GuidedFlowTest, TheOpenSectionColoursTheFooterItself) {
  MakeFlowPage();
  auto& root = flow->GetFooterRoot();
  EXPECT_EQ(Root().Q({}, T::kFrameClass), &root);
  struct Case {
    engine::VisualElement* section;
    int r, g, b;  // the sheet's fill, 0-255
  };
  const Case cases[] = {{&flow->GetSection1(), 28, 40, 56}, {&flow->GetSection2(), 40, 30, 56}, {&flow->GetSection5(), 32, 36, 44}};
  for (const Case& c : cases) {
    const engine::Coroutine routine = flow->StartCoroutine(flow->OpenFooterRoutine(*c.section, 2, 0));
    // The fill is read from resolved style, so the class switch made by the routine needs frames
    // to reach it.
    Frames(3);
    const engine::Color fill = root.resolvedStyle().backgroundColor();
    EXPECT_NEAR(fill.r * 255.0f, static_cast<float>(c.r), kTolChannel) << c.section->name();
    EXPECT_NEAR(fill.g * 255.0f, static_cast<float>(c.g), kTolChannel) << c.section->name();
    EXPECT_NEAR(fill.b * 255.0f, static_cast<float>(c.b), kTolChannel) << c.section->name();
    // Only the bar, the sections and the markers lie in the footer.
    for (const auto& child : root.Children()) {
      const std::string_view name = child->name();
      EXPECT_TRUE(name == T::kButtonBar || name == T::kMarkerContainer || name.starts_with("guided-section-")) << name;
    }
  }
}

TEST_F(GuidedFlowTest, AMissingFooterIsAnErrorNamingIt) {
  MakeFlowPage();
  auto& root = flow->GetFooterRoot();
  // The footer was found once already; renaming it shows that it is looked up by name on each
  // call, and that a failed lookup throws rather than returning an earlier result.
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
