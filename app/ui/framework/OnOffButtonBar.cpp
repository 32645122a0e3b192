/*
 * Ties pairs of buttons to boolean options and runs the start and stop buttons for playback. A
 * click only writes the application state; coroutines on the host page watch that state and choose
 * which button of a pair is visible, so changes made elsewhere reach the bar too. Handlers and
 * watchers hold weak references to the buttons they update. BindTwoStateButtons must be called
 * separately, as the constructor wires only the option pairs.
 */
#include "app/ui/framework/OnOffButtonBar.h"

#include <string>

#include "app/core/AppState.h"
#include "app/core/TakeRecord.h"
#include "app/core/Workspace.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/foundation/CoroutineUtil.h"
#include "app/foundation/ValueWatch.h"
#include "app/ui/framework/ElementQuery.h"

namespace appweave::ui {

namespace {

using engine::VisualElement;

// One option's value as the bar reads and writes it.
struct OptionAccess {
  std::function<bool()> get;
  std::function<void(bool)> set;
};

// The settings object is looked up at each call, not when the accessor is built, so a replaced
// object is followed.
OptionAccess SettingsOption(bool AppSettings::*field) {
  return {[field] { return (*AppState::Settings).*field; }, [field](bool v) { (*AppState::Settings).*field = v; }};
}

// Keeps the bare pointer, so flag must outlive every copy of the accessor.
OptionAccess StateOption(bool* flag) {
  return {[flag] { return *flag; }, [flag](bool v) { *flag = v; }};
}

// The options in the order of UiTexts::kOnOffPairs.
std::array<OptionAccess, 5> Options() {
  return {SettingsOption(&AppSettings::ShowContactMarkers), SettingsOption(&AppSettings::OverlayTargets),
          SettingsOption(&AppSettings::SwapPairs), SettingsOption(&AppSettings::LockRootInPlace),
          StateOption(&AppState::ToggleE)};
}

void ReportOption(std::string_view eventText, bool previous, bool value) {
  TelemetryProperties properties;
  properties.emplace_back(std::string(UiTexts::kEventKeySetting), std::string(eventText));
  properties.emplace_back(std::string(UiTexts::kEventKeyPrevious), previous);
  properties.emplace_back(std::string(UiTexts::kEventKeyValue), value);
  Telemetry::Send(UiTexts::kOptionEventCategory, UiTexts::kOptionEventKind, properties);
}

// Shared by both click handlers and the watcher, so a button is enabled by the same test its
// handler applies.
bool ModeAllowsPlayback(std::int32_t mode) { return mode == 1 || mode == 5; }

// The first selected take wins if several are marked; null means no workspace or no selection.
std::shared_ptr<TakeRecord> SelectedTake() {
  if (!AppState::CurrentWorkspace) return nullptr;
  for (const auto& take : AppState::CurrentWorkspace->Takes) {
    if (take && take->Selected) return take;
  }
  return nullptr;
}

// A null chosen clears the whole selection, because no existing take compares equal to it.
void SelectOnly(const std::shared_ptr<TakeRecord>& chosen) {
  if (!AppState::CurrentWorkspace) return;
  for (const auto& take : AppState::CurrentWorkspace->Takes) {
    if (take) take->Selected = take == chosen;
  }
}

}  // namespace

OnOffButtonBar::OnOffButtonBar(VisualElement& root, engine::MonoBehaviour& hostPage)
    : root_(ElementQuery::Require(root, UiTexts::kOnOffBar).shared_from_this()) {
  const std::array<OptionAccess, 5> options = Options();
  // The index alone joins an option to its names, so a change of order on one side would make
  // buttons switch the wrong option.
  for (std::size_t i = 0; i < options.size(); ++i) {
    const UiTexts::OnOffPairNames& names = UiTexts::kOnOffPairs[i];
    const OptionAccess option = options[i];
    engine::Button& onFace = Require(names.OnFace);
    engine::Button& offFace = Require(names.OffFace);
    // The on face is visible while the option is true, so pressing it turns the option off. The
    // previous value is reported as a constant on that basis, not read back.
    UiPanelBase::OnClick(onFace, [option, event = names.EventText] {
      option.set(false);
      ReportOption(event, true, false);
    });
    UiPanelBase::OnClick(offFace, [option, event = names.EventText] {
      option.set(true);
      ReportOption(event, false, true);
    });
    const std::weak_ptr<VisualElement> onRef = onFace.weak_from_this();
    const std::weak_ptr<VisualElement> offRef = offFace.weak_from_this();
    hostPage.StartCoroutine(ValueWatch::Observe(option.get, [onRef, offRef](bool value) {
      if (const auto on = onRef.lock()) UiPanelBase::SetShown(value, *on);
      if (const auto off = offRef.lock()) UiPanelBase::SetShown(!value, *off);
    }));
  }
  UiPanelBase::Hide({&Require(UiTexts::kHiddenPairOn), &Require(UiTexts::kHiddenPairOff)});
}

engine::Button& OnOffButtonBar::Require(std::string_view name) { return ElementQuery::Require<engine::Button>(*root_, name); }

// Hides the start and stop buttons, not the option faces. The watcher from BindTwoStateButtons
// shows one of them again at its next report.
void OnOffButtonBar::HideOnOffButtons() {
  UiPanelBase::Hide({&Require(UiTexts::kTwoStateStart), &Require(UiTexts::kTwoStateStop)});
}

void OnOffButtonBar::HideExtraButton() { UiPanelBase::Hide(Require(UiTexts::kBarExtraButton)); }

engine::Button& OnOffButtonBar::ShowExtraButton() {
  engine::Button& extra = Require(UiTexts::kBarExtraButton);
  UiPanelBase::Show(extra);
  return extra;
}

// The popup service is captured by address and used after a delay, so it must outlive the start
// button's handler and any pending hint.
void OnOffButtonBar::BindTwoStateButtons(UiPanelBase& hostPage, PopupService& popupService,
                                         std::function<std::int32_t()> controllerMode) {
  engine::Button& stop = Require(UiTexts::kTwoStateStop);
  engine::Button& start = Require(UiTexts::kTwoStateStart);
  // The take selected when playback started, given back its selection when it stops.
  auto remembered = std::make_shared<std::shared_ptr<TakeRecord>>();
  const engine::Ref<UiPanelBase> host = hostPage.GetComponent<UiPanelBase>();
  const std::weak_ptr<VisualElement> stopRef = stop.weak_from_this();
  UiPanelBase::OnClick(start, [controllerMode, remembered, host, stopRef, service = &popupService] {
    // The mode is asked again at the click, since the enabled state only reflects the watcher's
    // last report.
    if (!ModeAllowsPlayback(controllerMode())) return;
    AppState::Settings->PlaybackActive = true;
    *remembered = SelectedTake();
    // Clearing must follow the SelectedTake call above, or there would be no selection left to
    // remember.
    if (AppState::CurrentWorkspace) SelectOnly(nullptr);
    // The flag is set before the delay begins, so a second start during the wait doesn't schedule
    // a second hint.
    if (host && !host->OnceFlagC.Get()) {
      host->OnceFlagC.Set(true);
      CoroutineUtil::RunAfterDelay(
          host,
          [stopRef, service] {
            // The hint is anchored to the stop button, which may be gone once the delay has
            // passed; then no hint appears.
            if (const auto anchor = stopRef.lock()) {
              service->ShowPopupDefault(*anchor, std::string(UiTexts::kStartHintTitle),
                                        std::string(UiTexts::kStartHintBody), UiTexts::kStartHintKind);
            }
          },
          UiTexts::kStartHintDelaySeconds);
    }
  });
  UiPanelBase::OnClick(stop, [controllerMode, remembered] {
    if (!ModeAllowsPlayback(controllerMode())) return;
    AppState::Settings->PlaybackActive = false;
    // The selection is restored only if the remembered take is still in the current workspace. If
    // it was removed, or nothing was selected at the start, the present selection stays as it is.
    if (*remembered && AppState::CurrentWorkspace) {
      const auto& takes = AppState::CurrentWorkspace->Takes;
      if (std::find(takes.begin(), takes.end(), *remembered) != takes.end()) SelectOnly(*remembered);
    }
    // Releases the take, so that another stop without a new start can't restore it again.
    remembered->reset();
  });
  const std::weak_ptr<VisualElement> startRef = start.weak_from_this();
  // Both values are watched as a pair, so a change in either refreshes both buttons. Active in
  // mode 1 shows an enabled stop; moving to mode 2 leaves stop visible but disabled.
  hostPage.StartCoroutine(ValueWatch::Observe(
      [controllerMode] { return std::pair<bool, bool>(AppState::Settings->PlaybackActive, ModeAllowsPlayback(controllerMode())); },
      [stopRef, startRef](const std::pair<bool, bool>& state) {
        const auto [active, allowed] = state;
        if (const auto s = stopRef.lock()) {
          UiPanelBase::SetShown(active, *s);
          s->SetEnabled(allowed);
        }
        if (const auto s = startRef.lock()) {
          UiPanelBase::SetShown(!active, *s);
          s->SetEnabled(allowed);
        }
      }));
}

}  // namespace appweave::ui
