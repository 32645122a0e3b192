/*
 * Drives a page's footer progress bar as two coroutines around the caller's work. The begin
 * routine resets and shows the container, then waits for the page; the end routine fills the bar,
 * holds it and hides the container. Elements are looked up again on each use, so no reference to
 * them is stored.
 */
#include "app/ui/framework/PageUiHelpers.h"

#include <algorithm>

#include "app/ui/framework/ElementQuery.h"
#include "app/ui/framework/UiPagePanel.h"
#include "platform/engine/base/WaitForSeconds.h"
#include "platform/engine/base/WaitUntil.h"

namespace appweave::ui {

namespace {

// The title is taken by value because the coroutine outlives the call that made it. The helper and
// page are raw pointers and must outlive the routine.
engine::IEnumerator BeginProgress(PageUiHelpers* helpers, UiPagePanel* page, std::string title) {
  // Set before the container is shown, so the value left by an earlier run does not appear.
  helpers->SetSliderFraction(title, 0.0f);
  engine::VisualElement& container = helpers->GetProgressRoot();
  UiPanelBase::Show(container);
  UiPagePanel::ResetInlineStyles(container);
  const engine::WaitUntil contentShown{[helpers] { return helpers->IsContentShown(); }};
  co_yield contentShown;
  co_yield page->CreateRoutineC(helpers->GetProgressRoot());
  co_yield engine::WaitForSeconds{UiTexts::kProgressHoldSeconds};
}

engine::IEnumerator EndProgress(PageUiHelpers* helpers, std::string title) {
  helpers->SetSliderFraction(title, 1.0f);
  // Holds the full bar on screen before it is hidden.
  co_yield engine::WaitForSeconds{UiTexts::kProgressHoldSeconds};
  UiPanelBase::Hide(helpers->GetProgressRoot());
}

}  // namespace

engine::VisualElement& PageUiHelpers::GetProgressRoot() {
  return ElementQuery::Require(page_->GetPageFooter(), UiTexts::kProgressContainer);
}

engine::ProgressBar& PageUiHelpers::Bar() {
  engine::VisualElement& container = GetProgressRoot();
  // Found by type rather than by name, so the container should hold a single progress bar.
  engine::ProgressBar* bar = container.Q<engine::ProgressBar>();
  if (bar == nullptr) {
    throw InvalidDataError("PageUiHelpers: no progress bar in \"" + std::string(UiTexts::kProgressContainer) + "\"");
  }
  return *bar;
}

void PageUiHelpers::SetSliderFraction(std::string_view title, float fraction) {
  engine::ProgressBar& bar = Bar();
  bar.SetTitle(std::string(title));
  // With a range of 0 to 100, a fraction of 0.25 gives 25 and 1.5 gives 100.
  bar.SetValue(bar.lowValue + (bar.highValue - bar.lowValue) * std::clamp(fraction, 0.0f, 1.0f));
}

bool PageUiHelpers::IsContentShown() { return UiPanelBase::IsShown(page_->GetPageContent()); }

engine::IEnumerator PageUiHelpers::CreateRoutineA(std::string title) { return BeginProgress(this, page_, std::move(title)); }

engine::IEnumerator PageUiHelpers::CreateRoutineB(std::string title) { return EndProgress(this, std::move(title)); }

}  // namespace appweave::ui
