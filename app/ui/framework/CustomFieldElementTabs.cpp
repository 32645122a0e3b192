// The page frame's strip of five tabs: selection, the markers, the clicks that report usage and
// change pages, and the blink of tab 0 when the studio tab is clicked while not available.

#include <string>

#include "app/core/AppState.h"
#include "app/core/PageTracker.h"
#include "app/core/seams/MessageQueueSeam.h"
#include "app/ui/framework/CustomFieldElement.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/framework/UiTexts.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/ui/ControlSheets.h"

namespace appweave {

namespace {

constexpr std::int64_t kBlinkMs = 350;
// An odd count makes the last step one that takes the class off: steps 0, 2 and 4 clear it, 1 and
// 3 set it.
constexpr int kBlinkSteps = 5;
constexpr std::int32_t kTabEventCategory = 2;
constexpr std::int32_t kTabEventKind = 1;

FrameTabParts& TabOf(std::array<FrameTabParts, kFrameTabCount>& tabs, FrameTab tab) {
  return tabs[static_cast<std::size_t>(tab)];
}

// The first element at or below root with the name.
engine::VisualElement* Below(engine::VisualElement* root, const std::string& name) {
  // Passing a null root through lets BuildTabs look for a marker under an unselected part that was
  // itself not found.
  return root == nullptr ? nullptr : root->Q(name);
}

}  // namespace

void CustomFieldElement::BuildTabs() {
  // Old pointers are dropped before the strip is checked, so a rebuild without a strip leaves
  // every part null and tabsBuilt_ false instead of keeping elements of the previous tree.
  tabs_ = {};
  tabsBuilt_ = false;
  if (parts_.TabStrip == nullptr) return;
  // The tabs' look comes with the strip, whatever document holds the frame.
  engine::ControlSheets::Attach(*parts_.TabStrip, UiTexts::kTabStripControl);
  for (std::size_t i = 0; i < kFrameTabCount; ++i) {
    const std::string name(kFrameTabNames[i]);
    FrameTabParts& parts = tabs_[i];
    parts.selectedPart = Below(parts_.TabStrip, name + std::string(UiTexts::kTabSelectedSuffix));
    parts.unselectedPart = Below(parts_.TabStrip, name + std::string(UiTexts::kTabUnselectedSuffix));
    parts.marker = Below(parts.unselectedPart, std::string(UiTexts::kTabMarkerName));
    // A tab lacking a part is logged and the loop goes on, so the other tabs still get their
    // parts. The marker is not checked here; SelectTab asks for it through RequireTabPart.
    if (parts.selectedPart == nullptr || parts.unselectedPart == nullptr) {
      engine::Debug::LogError(std::string(UiTexts::kTabMissingPrefix) + name + std::string(UiTexts::kTabMissingText) +
                              name + std::string(UiTexts::kTabMissingSuffix));
    }
  }
  tabsBuilt_ = true;
  // One click action per clickable tab, bound to the parts found now (a rebuild finds new parts
  // and binds them afresh; binding a part again replaces its action): selecting a tab again never
  // adds another, tab 1's action reads the availability the last selection gave, and only the
  // primary button acts.
  const auto onClick = [this](FrameTab tab, void (CustomFieldElement::*handler)()) {
    // A part that was not found is skipped. Review and Extras get no action because SelectTab
    // keeps both of their parts hidden.
    if (engine::VisualElement* part = TabOf(tabs_, tab).unselectedPart) {
      ui::UiPanelBase::OnClick(*part, [this, handler] { (this->*handler)(); });
    }
  };
  onClick(FrameTab::Library, &CustomFieldElement::OnTab3Clicked);
  onClick(FrameTab::Connect, &CustomFieldElement::OnTab0Clicked);
  onClick(FrameTab::Studio, &CustomFieldElement::OnTab1Clicked);
}

// Joins tab name and suffix so that a missing part is reported by its element name, such as
// "StudioSelected". For markers the marker name is passed as the suffix, which tells apart markers
// that share one name in different tabs.
engine::VisualElement& CustomFieldElement::RequireTabPart(FrameTab tab, engine::VisualElement* part,
                                                          std::string_view suffix) const {
  return ui::UiPanelBase::Require(part, std::string(FrameTabName(tab)) + std::string(suffix));
}

// Shows the selected part of the chosen tab and the unselected part of the others, then sets the
// markers. The shown parts are also the record of the current tab: BuildTabEventPayload reads them
// back, as no field stores the selection.
void CustomFieldElement::SelectTab(FrameTab tab, bool markFirst, bool secondAvailable) {
  StopTabBlink();
  for (std::size_t i = 0; i < kFrameTabCount; ++i) {
    const FrameTab k = static_cast<FrameTab>(i);
    ui::UiPanelBase::SetShown(k == tab, RequireTabPart(k, tabs_[i].selectedPart, UiTexts::kTabSelectedSuffix));
    ui::UiPanelBase::SetShown(k != tab, RequireTabPart(k, tabs_[i].unselectedPart, UiTexts::kTabUnselectedSuffix));
  }
  engine::VisualElement& first = RequireTabPart(FrameTab::Connect, TabOf(tabs_, FrameTab::Connect).marker, UiTexts::kTabMarkerName);
  // Both classes come off first, since the previous selection may have set the other one and the
  // marker must carry just one of them.
  first.RemoveFromClassList(UiTexts::kTabMarkerFirstClass);
  first.RemoveFromClassList(UiTexts::kTabMarkerSecondClass);
  first.AddToClassList(markFirst ? UiTexts::kTabMarkerFirstClass : UiTexts::kTabMarkerSecondClass);
  engine::VisualElement& second = RequireTabPart(FrameTab::Studio, TabOf(tabs_, FrameTab::Studio).marker, UiTexts::kTabMarkerName);
  second.RemoveFromClassList(UiTexts::kTabUnavailableClass);
  if (!secondAvailable) second.AddToClassList(UiTexts::kTabUnavailableClass);
  secondAvailable_ = secondAvailable;
  // Has to follow the loop above, which has just shown the unselected part of these two tabs, or
  // the selected one if such a tab was chosen.
  for (FrameTab hidden : {FrameTab::Extras, FrameTab::Review}) {
    ui::UiPanelBase::SetShown(false, RequireTabPart(hidden, TabOf(tabs_, hidden).selectedPart, UiTexts::kTabSelectedSuffix));
    ui::UiPanelBase::SetShown(false, RequireTabPart(hidden, TabOf(tabs_, hidden).unselectedPart, UiTexts::kTabUnselectedSuffix));
  }
}

// Used for usage events only; element lookups keep to FrameTabName, so changing the text reported
// for Library does not affect finding its parts.
std::string CustomFieldElement::TabDisplayName(FrameTab tab) {
  return std::string(tab == FrameTab::Library ? UiTexts::kTab3DisplayName : FrameTabName(tab));
}

// Fills payload with the trigger, the current tab, the target tab and the flag, in that order.
// With no selected part shown there is no current tab: the result is false, payload stays empty,
// and the click handlers then neither report nor change page.
bool CustomFieldElement::BuildTabEventPayload(FrameTab target, bool flag, TelemetryProperties& payload) const {
  payload.clear();
  const FrameTabParts* current = nullptr;
  FrameTab currentTab = FrameTab::Connect;
  for (std::size_t i = 0; i < kFrameTabCount && current == nullptr; ++i) {
    engine::VisualElement* selected = tabs_[i].selectedPart;
    if (selected != nullptr && ui::UiPanelBase::IsShown(*selected)) {
      current = &tabs_[i];
      currentTab = static_cast<FrameTab>(i);
    }
  }
  if (current == nullptr) return false;
  payload.emplace_back(std::string(UiTexts::kTabEventTriggerKey), std::string(UiTexts::kTabEventTriggerText));
  payload.emplace_back(std::string(UiTexts::kTabEventCurrentKey), TabDisplayName(currentTab));
  payload.emplace_back(std::string(UiTexts::kTabEventTargetKey), TabDisplayName(target));
  payload.emplace_back(std::string(UiTexts::kTabUnavailableClass), flag);
  return true;
}

std::string_view CustomFieldElement::UnavailableStudioText() {
  // The set-up's steps as the step bar marks them: the warning asks for the first one not done.
  const NavigationFlagSet& done = AppState::NavigationFlags;
  // The order of the checks decides the text: with A unset the first warning is given even if B is
  // set. The last text is reached once both are set, without testing a further flag.
  if (!done.A) return UiTexts::kTabUnavailableWarning;
  if (!done.B) return UiTexts::kTabUnavailableStreamWarning;
  return UiTexts::kTabUnavailableAreaWarning;
}

void CustomFieldElement::OnTab3Clicked() {
  TelemetryProperties payload;
  if (!BuildTabEventPayload(FrameTab::Library, false, payload)) return;
  Telemetry::Send(kTabEventCategory, kTabEventKind, payload);
  PageTracker::ShowPageC();
}

void CustomFieldElement::OnTab0Clicked() {
  TelemetryProperties payload;
  if (!BuildTabEventPayload(FrameTab::Connect, false, payload)) return;
  Telemetry::Send(kTabEventCategory, kTabEventKind, payload);
  StopTabBlink();
  PageTracker::ShowSubPage(3);
}

void CustomFieldElement::OnTab1Clicked() {
  TelemetryProperties payload;
  // The flag is true when the tab is unavailable. The event goes out before availability is
  // tested, so refused clicks are reported too.
  if (!BuildTabEventPayload(FrameTab::Studio, !secondAvailable_, payload)) return;
  Telemetry::Send(kTabEventCategory, kTabEventKind, payload);
  if (secondAvailable_) {
    PageTracker::ShowMainPage();
    return;
  }
  MessageQueue::Post(UnavailableStudioText(), MessageKind::Warning);
  // Ends a blink still running from an earlier click, so a repeated click starts again from step 0
  // with the class on.
  StopTabBlink();
  FrameTabParts& first = TabOf(tabs_, FrameTab::Connect);
  RequireTabPart(FrameTab::Connect, first.selectedPart, UiTexts::kTabSelectedSuffix).AddToClassList(UiTexts::kTabBlinkClass);
  RequireTabPart(FrameTab::Connect, first.unselectedPart, UiTexts::kTabUnselectedSuffix).AddToClassList(UiTexts::kTabBlinkClass);
  blinkCounter_ = 0;
  // tabBlink_ holds the item weakly. While the item lives it is reused, paused or not, so repeated
  // clicks don't pile up timers; a new one is made only after it has gone.
  std::shared_ptr<engine::ScheduledItem> blink = tabBlink_.lock();
  if (!blink) {
    engine::ScheduledItem& made = Execute([this] { BlinkStep(); });
    made.Every(kBlinkMs);
    blink = made.shared_from_this();
    tabBlink_ = blink;
  }
  // The class added above stays on for the first 350 ms, until step 0 clears it.
  blink->ExecuteLater(kBlinkMs);
  tabBlinkRunning_ = true;
}

void CustomFieldElement::BlinkStep() {
  // The steps fall at about 350, 700, 1050, 1400 and 1750 ms, with c from 0 to 4. The class is
  // therefore on from 0 to 350, 700 to 1050 and 1400 to 1750, three flashes in all; after c = 4
  // the counter is 5 and the blink stops.
  const int c = blinkCounter_++;
  FrameTabParts& first = TabOf(tabs_, FrameTab::Connect);
  for (engine::VisualElement* part : {first.selectedPart, first.unselectedPart}) {
    if (part != nullptr) part->EnableInClassList(UiTexts::kTabBlinkClass, c % 2 == 1);
  }
  if (blinkCounter_ >= kBlinkSteps) StopTabBlink();
}

void CustomFieldElement::StopTabBlink() {
  // Makes the call harmless when nothing blinks, so SelectTab and the click handlers can call it
  // unconditionally.
  if (!tabBlinkRunning_) return;
  // Pausing keeps the item for the next refused click, which restarts it with ExecuteLater.
  if (const auto blink = tabBlink_.lock()) blink->Pause();
  tabBlinkRunning_ = false;
  FrameTabParts& first = TabOf(tabs_, FrameTab::Connect);
  for (engine::VisualElement* part : {first.selectedPart, first.unselectedPart}) {
    if (part != nullptr) part->RemoveFromClassList(UiTexts::kTabBlinkClass);
  }
}

}  // namespace appweave
