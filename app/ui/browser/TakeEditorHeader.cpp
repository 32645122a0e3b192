// The take editor's header and edges: the stream's output settings in the page header (the first
// option stored as the second-port switch, the fingers option never offered here), the stream's
// control block in the lower section (never blocked, timed under no name), the header's overlay
// switch kept hidden on this page, and the frame's four edges, open while the overlays show and
// closed while they are hidden, changed only while the review controller has no pending work.
#include <memory>
#include <optional>
#include <string>

#include "app/core/AppSettings.h"
#include "app/core/AppState.h"
#include "app/foundation/ValueWatch.h"
#include "app/ui/browser/TakeEditorPanel.h"
#include "app/ui/browser/TakeEditorTexts.h"
#include "app/ui/framework/CustomFieldElement.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/ui/framework/OverlaySwitch.h"
#include "app/ui/pages/PageTexts.h"
#include "app/ui/pages/PopupLayerService.h"
#include "app/ui/pages/StreamControlSection.h"
#include "app/ui/pages/StreamOutputSection.h"
#include "platform/engine/base/EngineException.h"

namespace appweave::browser {

namespace T = TakeEditorTexts;
using engine::VisualElement;

void TakeEditorPanel::BuildStreamSections() {
  const engine::Ref<TakeEditorPanel> self = SelfAs<TakeEditorPanel>();
  const engine::Ref<ui::PopupLayerService> popups = GetComponent<ui::PopupLayerService>();
  // The output settings stand under the details, in the right pane.
  VisualElement& features = ui::ElementQuery::Require(GetRootElement(*this), T::kHeaderFeatures);
  ui::StreamOutputSection::Build(features, self, GetContextMenuPanel(), popups, false,
                                 [](engine::Toggle&, bool value) { AppState::Settings->SecondPortEnabled = value; });

  VisualElement& lower = ui::ElementQuery::Require(GetRootElement(*this), T::kLowerSection);
  VisualElement& check = ui::ElementQuery::Require(lower, T::kStreamCheck);
  ui::StreamControlSection::Arguments arguments;
  arguments.host = self;
  arguments.popupService = popups;
  arguments.infoPopup = ui::ElementQuery::RequireShared(check, ui::PageTexts::kStreamInfoPopup);
  arguments.allowOptionB = false;
  arguments.blockCondition = [] { return false; };
  arguments.activityName = [] { return std::optional<std::string>(); };
  streamControl_ = ui::StreamControlSection::Build(check, std::move(arguments));
}

void TakeEditorPanel::BuildOverlaySwitch() {
  overlaySwitch_ = ui::OverlaySwitch::Bind(ui::ElementQuery::Require(GetRootElement(*this), T::kOverlaySwitch), *this);
  overlaySwitch_->HideOnOffButtons();
  overlaySwitch_->HideOnButton();
}

void TakeEditorPanel::StartIndicatorWatch() {
  auto* control = dynamic_cast<CustomFieldElement*>(GetPageControl());
  if (control == nullptr) throw engine::NullReferenceException("TakeEditorPanel: the page has no frame");
  indicators_ = control->ShowFirstIndicatorOnly();
  TakeEditorPanel* self = this;
  StartCoroutine(ValueWatch::ObserveWithRoutine([] { return AppState::OverlaysHidden; },
                                                [self](const bool& hidden) { return self->IndicatorRoutine(hidden); }));
}

engine::IEnumerator TakeEditorPanel::IndicatorRoutine(bool overlaysHidden) {
  const bool open = !overlaysHidden;
  const PaneFlags next{open, open, open, open, false};
  const engine::Ref<TakeReviewController> controller = mainController;
  const engine::WaitUntil idle{[controller] { return !controller || controller->PendingWaits <= 0; }};
  co_yield idle;
  auto* control = dynamic_cast<CustomFieldElement*>(GetPageControl());
  if (control == nullptr) co_return;
  if (messagePresenter && GetMessagePresenterState()) {
    control->SetIndicatorFlags(next);
    TakeEditorPanel* self = this;
    const engine::WaitUntil closed{[self] { return self->IsPageFrameClosed(); }};
    co_yield closed;
    co_yield CreateRoutineA();
  } else {
    co_yield control->CreateIndicatorRoutine(indicators_, next);
  }
  indicators_ = next;
}

}  // namespace appweave::browser
