/*
 * Each public change to the switcher ends in Refresh, which recomputes what is visible from
 * selected_ and stepIndex_. Select sets both and then expands the step view, while Step moves the
 * index and SetStepsVisible toggles the collapsed state. Pages and steps are queried again each
 * time, so only the selected page's pointer and the index persist between calls. Until Select has
 * run there are no steps and the page name is empty.
 */
#include "app/ui/pages/PageSwitcher.h"

#include <algorithm>

#include "app/core/seams/TelemetrySeam.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/pages/PageTexts.h"

namespace appweave::ui {

using engine::VisualElement;

namespace {
constexpr std::int32_t kCategorySwitcher = 3;
constexpr std::int32_t kKindToggle = 0;
constexpr std::int32_t kKindStep = 15;
}  // namespace

// The click handlers capture this, so the switcher must stay alive at the same address while its
// buttons can be clicked. The local report lambda is captured by copy because it ends with the
// constructor.
PageSwitcher::PageSwitcher(VisualElement& root) : root_(&root) {
  const auto report = [this](std::string_view action) {
    Telemetry::Send(kCategorySwitcher, kKindToggle,
                    {{std::string(PageTexts::kEventKeyPage), GetPageName()},
                     {std::string(PageTexts::kEventKeyAction), std::string(action)}});
  };
  // Expand and collapse are reported here rather than in SetStepsVisible, so the expansion that
  // Select performs sends no event.
  UiPanelBase::OnClick(ExpandButton(), [this, report] {
    SetStepsVisible(true);
    report(PageTexts::kActionExpand);
  });
  UiPanelBase::OnClick(CollapseButton(), [this, report] {
    SetStepsVisible(false);
    report(PageTexts::kActionCollapse);
  });
  UiPanelBase::OnClick(PreviousButton(), [this] { Step(-1); });
  UiPanelBase::OnClick(NextButton(), [this] { Step(1); });
}

VisualElement& PageSwitcher::Named(std::string_view name) { return UiPanelBase::Require(root_->Q(name), name); }
engine::ScrollView& PageSwitcher::StepView() {
  // The cast yields null both for a missing element and for one that is not a ScrollView, so
  // Require covers both cases.
  auto* view = dynamic_cast<engine::ScrollView*>(root_->Q(PageTexts::kSwitcherStepView));
  return static_cast<engine::ScrollView&>(UiPanelBase::Require(view, PageTexts::kSwitcherStepView));
}
VisualElement& PageSwitcher::PreviousButton() { return Named(PageTexts::kSwitcherPrevious); }
VisualElement& PageSwitcher::NextButton() { return Named(PageTexts::kSwitcherNext); }
VisualElement& PageSwitcher::ExpandButton() { return Named(PageTexts::kSwitcherExpand); }
VisualElement& PageSwitcher::CollapseButton() { return Named(PageTexts::kSwitcherCollapse); }

std::vector<VisualElement*> PageSwitcher::GetPages() {
  std::vector<VisualElement*> pages = root_->Query(std::string_view{}, PageTexts::kSwitcherPageClass);
  std::erase(pages, root_);
  return pages;
}

std::vector<VisualElement*> PageSwitcher::GetSteps() {
  if (selected_ == nullptr) return {};
  std::vector<VisualElement*> steps = selected_->Query(std::string_view{}, PageTexts::kSwitcherStepClass);
  std::erase(steps, selected_);
  return steps;
}

std::string PageSwitcher::GetPageName() const {
  if (selected_ == nullptr) return {};
  if (selected_->name() == PageTexts::kSwitcherSpecialPage) return std::string(PageTexts::kSwitcherSpecialReportedAs);
  return selected_->name();
}

void PageSwitcher::Select(const std::string& pageName) {
  selected_ = &UiPanelBase::Require(root_->Q(pageName), pageName);
  root_->EnableInClassList(PageTexts::kSwitcherSpecialClass, pageName == PageTexts::kSwitcherSpecialPage);
  for (VisualElement* page : GetPages()) UiPanelBase::SetShown(page == selected_, *page);
  // The index must be reset before SetStepsVisible, whose Refresh shows the step at that index.
  stepIndex_ = 0;
  SetStepsVisible(true);
}

void PageSwitcher::SetStepsVisible(bool visible) {
  root_->EnableInClassList(PageTexts::kSwitcherCollapsedClass, !visible);
  // The step view's visibility must be set before Refresh, which reads it to decide on the
  // previous and next buttons.
  UiPanelBase::SetShown(visible, {&StepView(), &CollapseButton()});
  UiPanelBase::SetShown(!visible, ExpandButton());
  Refresh();
}

void PageSwitcher::ClampIndex(int count) { stepIndex_ = stepIndex_ < 0 ? 0 : std::min(stepIndex_, count - 1); }

void PageSwitcher::Refresh() {
  const std::vector<VisualElement*> steps = GetSteps();
  const int n = static_cast<int>(steps.size());
  ClampIndex(n);
  for (int i = 0; i < n; ++i) UiPanelBase::SetShown(i == stepIndex_, *steps[static_cast<std::size_t>(i)]);
  // With three steps, index 0 shows only next, index 1 shows both and index 2 only previous. A
  // collapsed view or a single step shows neither.
  if (UiPanelBase::IsShown(StepView()) && n >= 2) {
    UiPanelBase::SetShown(stepIndex_ > 0, PreviousButton());
    UiPanelBase::SetShown(stepIndex_ < n - 1, NextButton());
  } else {
    UiPanelBase::Hide({&PreviousButton(), &NextButton()});
  }
}

void PageSwitcher::Step(int delta) {
  const int old = stepIndex_;
  stepIndex_ = old + delta;
  ClampIndex(static_cast<int>(GetSteps().size()));
  StepView().SetScrollOffset(engine::Vector2(0, 0));
  Refresh();
  // Clamping can undo a move: with three steps, Step(1) at index 2 gives 3, then 2 again, and
  // nothing is sent. Reported positions count from one, so moving from index 0 to 1 sends 1 and 2.
  if (stepIndex_ != old) {
    Telemetry::Send(kCategorySwitcher, kKindStep,
                    {{std::string(PageTexts::kEventKeyPage), GetPageName()},
                     {std::string(PageTexts::kEventKeyFrom), static_cast<std::int32_t>(old + 1)},
                     {std::string(PageTexts::kEventKeyTo), static_cast<std::int32_t>(stepIndex_ + 1)}});
  }
}

// The slot element is looked up once and its pointer kept, so it must outlive this object;
// GetControl searches for the label on each call.
ElementSlot::ElementSlot(VisualElement& parent) : element_(parent.Q(std::string_view{}, PageTexts::kElementSlotClass)) {}

engine::Label* ElementSlot::GetControl() const { return element_ != nullptr ? element_->Q<engine::Label>() : nullptr; }

}  // namespace appweave::ui
