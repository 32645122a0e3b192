// The page header's on/off control and the frame's four edge indicators. One routine keeps them in
// step with the controller's mode and the overlays: it waits for the controller to be ready, then
// after every change of the pair waits until the controller has no pending work and opens or
// closes the edges (at once while a page message shows). The control's off button reports and
// asks the local service to refresh; the controller counts as busy until the request has ended,
// whatever its outcome.
#include <memory>
#include <string>
#include <tuple>

#include "app/core/AppState.h"
#include "app/core/seams/LocalServiceEndpoints.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/core/seams/WebClientSeam.h"
#include "app/ui/browser/BrowserPages.h"
#include "app/ui/browser/BrowserTexts.h"
#include "app/ui/browser/UsageEvents.h"
#include "app/ui/framework/CustomFieldElement.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/ui/framework/OnOffButtonBar.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/ui/Button.h"

namespace appweave::browser {

using engine::VisualElement;

namespace {

// For a page without the pages library's popups: the start hint is not shown.
class NoPopups final : public ui::PopupService {
 public:
  void ShowPopupDefault(VisualElement&, const std::string&, const std::string&, int) override {}
  void ShowPopupWithButton(VisualElement&, const std::string&, const std::string&, int, const std::string&,
                           std::function<void()>) override {}
};

}  // namespace

bool BrowserPages::IsControllerReady() const { return Controller && Controller->Running; }

std::tuple<std::int32_t, bool> BrowserPages::GetHeaderState() const {
  return {Controller ? Controller->Mode : 0, AppState::OverlaysHidden};
}

bool BrowserPages::HasNoPendingRequest() const { return !Controller || Controller->PendingWaits == 0; }

void BrowserPages::OnStopButton() {
  Telemetry::Send(UsageEvents::kHeader, UsageEvents::kHeaderOff,
                  {{std::string(BrowserTexts::kKeySetting), std::string(BrowserTexts::kSettingStopButton)}});
  StartCoroutine(StopRequestRoutine());
}

engine::IEnumerator BrowserPages::StopRequestRoutine() {
  if (!Controller) throw engine::NullReferenceException("BrowserPages: no main controller");
  // The count comes back however the request ends: replied, failed, thrown or stopped with the
  // page. Otherwise the header loop, which waits for a zero count, would freeze.
  struct BusyGuard {
    engine::Ref<MainController> Controller;
    ~BusyGuard() {
      if (Controller) --Controller->PendingWaits;
    }
  } guard{Controller};
  ++guard.Controller->PendingWaits;
  auto endpoint = std::make_shared<ServiceEndpointB>();
  auto outcome = std::make_shared<ServiceRequestOutcome>();
  co_yield LocalServiceEndpoint::SendJsonA(endpoint.get(), *outcome);
}

engine::IEnumerator BrowserPages::HeaderStatusRoutine() {
  VisualElement& root = GetRootElement(*this);
  VisualElement& element = ui::ElementQuery::Require(
      ui::ElementQuery::Require(root, BrowserTexts::kHeaderContainer), BrowserTexts::kHeaderRecordControl);
  // The bar's watchers run on this page; the bar itself only holds its element.
  auto buttons = std::make_shared<ui::OnOffButtonBar>(element, *this);
  static const std::shared_ptr<ui::PopupService> kNoPopups = std::make_shared<NoPopups>();
  BrowserPages* self = this;
  buttons->BindTwoStateButtons(*this, Popups ? *Popups : *kNoPopups,
                               [self] { return self->Controller ? self->Controller->Mode : 0; });
  engine::Button& off = buttons->ShowExtraButton();
  off.SetText(std::string(BrowserTexts::kRefreshButtonText));
  off.tooltip = std::string(BrowserTexts::kRefreshButtonTooltip);
  OnClick(off, [self] { self->OnStopButton(); });
  Hide(element);
  auto* control = dynamic_cast<CustomFieldElement*>(GetPageControl());
  if (control == nullptr) throw engine::NullReferenceException("BrowserPages: the page has no frame");
  PaneFlags shown = control->ShowFirstIndicatorOnly();

  const engine::WaitUntil ready{[self] { return self->IsControllerReady(); }};
  co_yield ready;
  Show(element);
  const engine::WaitUntil idle{[self] { return self->HasNoPendingRequest(); }};
  const engine::WaitUntil pageIdle{[self] { return self->IsPageFrameClosed(); }};
  while (true) {
    const std::tuple<std::int32_t, bool> seen = GetHeaderState();
    const std::int32_t mode = Controller ? Controller->Mode : 0;
    co_yield idle;
    const bool hidden = AppState::OverlaysHidden;
    const bool a = mode != 2 && !hidden;
    const PaneFlags next{a, !hidden, a, a, false};
    SetShown(mode != 2, element);
    if (messagePresenter && GetMessagePresenterState()) {
      control->SetIndicatorFlags(next);
      co_yield pageIdle;
      co_yield CreateRoutineA();
    } else {
      co_yield control->CreateIndicatorRoutine(shown, next);
    }
    shown = next;
    // The header state as it was at the top of the loop: a change while the edges moved is
    // applied in the next round.
    const engine::WaitUntil changed{[self, seen] { return self->GetHeaderState() != seen; }};
    co_yield changed;
  }
}

}  // namespace appweave::browser
