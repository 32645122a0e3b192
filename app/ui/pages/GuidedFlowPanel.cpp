/*
 * Finds the guided footer's parts by name and opens, slides and closes its sections. Lookups go
 * from the page panel to the footer root and on to the element, so the first missing part throws.
 * Opening a section stores the step and the shown markers in StepIndex and StepMarkers, and
 * SlideToStep reads both, so they have to be set before it is called. The routines are coroutines
 * that hold plain pointers, so the panel and section must outlive them.
 */
#include "app/ui/pages/GuidedFlowPanel.h"

#include <cstddef>
#include <string>
#include <vector>

#include "app/foundation/Errors.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/ui/pages/GuidedFlowTexts.h"

namespace appweave::ui {

namespace T = GuidedFlowTexts;
using engine::VisualElement;

UiPagePanel& GuidedFlowPanel::GetPagePanel() {
  const auto page = gameObject()->GetComponent<UiPagePanel>();
  if (!page) throw InvalidDataError("GuidedFlowPanel: \"" + gameObject()->name() + "\" has no page panel");
  return *page;
}

VisualElement& GuidedFlowPanel::GetFooterRoot() {
  return ElementQuery::Require(GetPagePanel().GetPageFooter(), T::kFooterRoot);
}

VisualElement& GuidedFlowPanel::GetButtonBar() { return ElementQuery::Require(GetFooterRoot(), T::kButtonBar); }
engine::Button& GuidedFlowPanel::GetBarButton1() { return ElementQuery::Require<engine::Button>(GetButtonBar(), T::kBarButton1); }
engine::Button& GuidedFlowPanel::GetBarButton2() { return ElementQuery::Require<engine::Button>(GetButtonBar(), T::kBarButton2); }
engine::Button& GuidedFlowPanel::GetBarButton3() { return ElementQuery::Require<engine::Button>(GetButtonBar(), T::kBarButton3); }
engine::Button& GuidedFlowPanel::GetBarButton4() { return ElementQuery::Require<engine::Button>(GetButtonBar(), T::kBarButton4); }
VisualElement& GuidedFlowPanel::GetSection1() { return ElementQuery::Require(GetFooterRoot(), T::kSection1); }
VisualElement& GuidedFlowPanel::GetSection2() { return ElementQuery::Require(GetFooterRoot(), T::kSection2); }
VisualElement& GuidedFlowPanel::GetSection4() { return ElementQuery::Require(GetFooterRoot(), T::kSection4); }
VisualElement& GuidedFlowPanel::GetSection5() { return ElementQuery::Require(GetFooterRoot(), T::kSection5); }

// Section 3 has no getter of its own and is looked up here with the others.
std::array<VisualElement*, 5> GuidedFlowPanel::GetSections() {
  VisualElement& root = GetFooterRoot();
  return {&ElementQuery::Require(root, T::kSection1), &ElementQuery::Require(root, T::kSection2),
          &ElementQuery::Require(root, T::kSection3), &ElementQuery::Require(root, T::kSection4),
          &ElementQuery::Require(root, T::kSection5)};
}

bool GuidedFlowPanel::IsPageContentShown() { return IsShown(GetPagePanel().GetPageContent()); }

std::vector<VisualElement*> GuidedFlowPanel::ShowStepMarkers(std::int32_t count) {
  VisualElement& container = ElementQuery::Require(GetFooterRoot(), T::kMarkerContainer);
  std::vector<VisualElement*> markers;
  // Collects the markers in visiting order. The container is left out, so it is not counted even
  // if it carries the marker class.
  container.Visit([&markers, &container](VisualElement& e) {
    if (&e != &container && e.ClassListContains(T::kMarkerClass)) markers.push_back(&e);
    return true;
  });
  // Checked before any marker is touched, so a bad count leaves the display as it was. With 5
  // markers, a count of 3 shows the first three and hides the last two; 0 hides them all and
  // returns an empty list.
  if (count < 0 || static_cast<std::size_t>(count) > markers.size()) {
    throw IndexError("GuidedFlowPanel: " + std::to_string(count) + " step markers asked for, " +
                     std::to_string(markers.size()) + " in the footer");
  }
  for (std::size_t i = static_cast<std::size_t>(count); i < markers.size(); ++i) Hide(*markers[i]);
  for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) Show(*markers[i]);
  markers.resize(static_cast<std::size_t>(count));
  return markers;
}

// An index that matches no element, such as -1, clears the class on all of them.
void GuidedFlowPanel::MarkActiveElement(const std::vector<VisualElement*>& elements, std::int32_t index) {
  for (std::size_t i = 0; i < elements.size(); ++i) {
    elements[i]->EnableInClassList(T::kActiveClass, static_cast<std::int32_t>(i) == index);
  }
}

void GuidedFlowPanel::SlideToStep(VisualElement& content) {
  MarkActiveElement(StepMarkers, StepIndex);
  // Step 0 gives 0 % and step 2 gives -200 %, which brings the third of the side-by-side pages
  // into view.
  content.style().SetLength(engine::StyleProperty::Left,
                            engine::Length::Percent(-100.0f * static_cast<float>(StepIndex)));
  // Hidden, not removed: the pages keep their places, so the slide's offset stays right.
  const std::vector<VisualElement*> pages = content.Query({}, T::kStepPageClass);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (static_cast<std::int32_t>(i) == StepIndex) {
      // Removing the inline value, rather than setting it to visible, leaves the page's visibility
      // to the style sheets again.
      pages[i]->style().Clear(engine::StyleProperty::Visibility);
    } else {
      pages[i]->style().Set(engine::StyleProperty::Visibility, engine::StyleData::FromEnum(engine::Visibility::Hidden));
    }
  }
}

void GuidedFlowPanel::ResetSectionOffsets() {
  for (VisualElement* section : GetSections()) {
    section->style().SetKeyword(engine::StyleProperty::Left, engine::StyleKeyword::None);
    section->style().SetKeyword(engine::StyleProperty::Top, engine::StyleKeyword::None);
  }
}

// All three counts must reach their thresholds: 40, 120 and 40 pass, but 40, 119 and 40 do not.
bool GuidedFlowPanel::HasEnoughMessages(std::int32_t aux, std::int32_t frames, std::int32_t images) {
  return aux >= T::kEnoughAux && frames >= T::kEnoughFrames && images >= T::kEnoughImages;
}

namespace {

VisualElement& FooterFrame(GuidedFlowPanel& panel) {
  return ElementQuery::RequireWithClass(panel.GetFooterRoot(), T::kFrameClass);
}

bool ContentShown(GuidedFlowPanel* panel) { return panel->IsPageContentShown(); }

engine::IEnumerator OpenFooter(GuidedFlowPanel* panel, VisualElement* section, std::int32_t markerCount,
                               std::int32_t step) {
  // Hiding every section first means that whichever one was open before does not stay beside the
  // new one.
  for (VisualElement* each : panel->GetSections()) UiPanelBase::Hide(*each);
  // The section is recognised by its address. Sections 3 and 5 match none of these three tests, so
  // opening either takes all three classes off the frame.
  FooterFrame(*panel).EnableInClassList(T::kFrameSection1Class, section == &panel->GetSection1());
  FooterFrame(*panel).EnableInClassList(T::kFrameSection2Class, section == &panel->GetSection2());
  FooterFrame(*panel).EnableInClassList(T::kFrameSection4Class, section == &panel->GetSection4());
  VisualElement& root = panel->GetFooterRoot();
  UiPanelBase::Show({&root, section});
  UiPagePanel& page = panel->GetPagePanel();
  UiPagePanel::ResetInlineStyles(root);
  // SlideToStep uses both fields, so it comes last. A marker count out of range throws here, after
  // the footer is already shown.
  panel->StepIndex = step;
  panel->StepMarkers = panel->ShowStepMarkers(markerCount);
  panel->SlideToStep(*section);
  const engine::WaitUntil contentShown{[panel] { return ContentShown(panel); }};
  co_yield contentShown;
  // The wait may have lasted many frames, so the footer root is looked up afresh instead of
  // reusing root.
  co_yield page.CreateRoutineC(panel->GetFooterRoot());
}

// The co_return makes this a coroutine, so the footer is hidden when the routine runs, not when it
// is created. StepIndex and StepMarkers keep their last values.
engine::IEnumerator CloseFooter(GuidedFlowPanel* panel) {
  UiPanelBase::Hide(panel->GetFooterRoot());
  co_return;
}

}  // namespace

// Only packs the arguments: nothing is looked up or shown until the returned routine is run.
engine::IEnumerator GuidedFlowPanel::OpenFooterRoutine(VisualElement& section, std::int32_t markerCount,
                                                       std::int32_t step) {
  return OpenFooter(this, &section, markerCount, step);
}

engine::IEnumerator GuidedFlowPanel::CloseFooterRoutine() { return CloseFooter(this); }

}  // namespace appweave::ui
