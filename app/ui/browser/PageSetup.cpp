// The browser page's assembly: the page frame, every section in its fixed order, the stream's
// output settings in the header and its control block beside the live output, the remote notice (one output format only), the busy indicator over the
// controller's pending work, the 3D view under its element, the message area (hidden with the
// overlays) and last the header status routine.
#include <memory>
#include <optional>
#include <string>

#include "app/core/AppSettings.h"
#include "app/core/AppState.h"
#include "app/foundation/ValueWatch.h"
#include "app/ui/browser/BrowserPages.h"
#include "app/ui/browser/BrowserTexts.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/ui/framework/MessageQueue.h"
#include "app/ui/framework/UiTexts.h"
#include "app/ui/pages/PageTexts.h"
#include "app/ui/pages/PopupLayerService.h"
#include "app/ui/pages/StreamControlSection.h"
#include "app/ui/pages/StreamOutputSection.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/RichText.h"

namespace appweave::browser {

using engine::VisualElement;

namespace {

// The stream format in which the studio asks the web service for a notice.
constexpr std::int32_t kNoticeFormat = 5;

engine::IEnumerator RemoteNoticeRoutine(std::shared_ptr<ui::IRemoteNoticeCheck> check,
                                        std::shared_ptr<ui::ISupportSections> support, VisualElement* noticeHost) {
  const auto pending = check->Start();
  co_yield nullptr;
  co_yield pending;
  if (!pending->Value() || !support) co_return;
  auto& button = ui::ElementQuery::Require(*noticeHost, BrowserTexts::kNoticeButton);
  // The service's texts are shown as they are: no markup of theirs reaches the popup.
  support->ShowLinkPopup(button, 10, std::string(BrowserTexts::kNoticeHeading),
                         engine::RichText::Escape(pending->Value()->First),
                         engine::RichText::Escape(pending->Value()->Second));
}

}  // namespace

bool BrowserPages::GetOverlaysHidden() { return AppState::OverlaysHidden; }

std::optional<std::string> BrowserPages::ActiveTargetText() {
  const AppSettings& settings = *AppState::Settings;
  if (!settings.PoseModeEnabled) return std::nullopt;
  return SettingsEnums::PoseModeName(settings.PoseMode);
}

void BrowserPages::BuildStreamSections() {
  const engine::Ref<BrowserPages> self = SelfAs<BrowserPages>();
  const engine::Ref<ui::PopupLayerService> popups = GetComponent<ui::PopupLayerService>();
  VisualElement& root = GetRootElement(*this);
  // The header's output settings offer the fingers option too; their first option is stored as
  // the second-port switch.
  ui::StreamOutputSection::Build(ui::ElementQuery::Require(root, BrowserTexts::kHeaderFeatures), self,
                                 GetContextMenuPanel(), popups, true,
                                 [](engine::Toggle&, bool value) { AppState::Settings->SecondPortEnabled = value; });

  VisualElement& host =
      ui::ElementQuery::Require(ui::ElementQuery::Require(root, BrowserTexts::kPageContainer), BrowserTexts::kNoticeHost);
  ui::StreamControlSection::Arguments arguments;
  arguments.host = self;
  arguments.popupService = popups;
  arguments.infoPopup = ui::ElementQuery::RequireShared(host, ui::PageTexts::kStreamInfoPopup);
  arguments.allowOptionB = true;
  // Nothing on this page keeps the stream from starting; it is timed under the live output's
  // target while live output is on.
  arguments.blockCondition = [] { return false; };
  arguments.activityName = [] { return ActiveTargetText(); };
  streamControl_ = ui::StreamControlSection::Build(host, std::move(arguments));
}

void BrowserPages::SetUpPage() {
  VisualElement& root = GetRootElement(*this);
  // The page message presenter is the shared overlay's; a panel without it has none.
  if (root.panel() != nullptr && root.panel()->visualTree().Q(ui::UiTexts::kPresenterHost) != nullptr) {
    SetupPageButtons();
  }
  ApplyPageLayout();
  SelectOwnTab(FrameTab::Studio);

  BrowserPages* owner = this;
  StartCoroutine(ValueWatch::Observe([owner] { return !owner->Controller || owner->Controller->PageControlEnabled(); },
                                     [owner](const bool& enabled) {
                                       owner->RequirePart(ui::UiTexts::kPartFrameBody).SetEnabled(enabled);
                                     }));

  // The rename editor lives in the page header; a document without one gets the shared overlay.
  VisualElement& header = GetPageHeader();
  if (header.Q(ui::UiTexts::kEditOverlay) == nullptr) {
    engine::VisualTreeAsset::Load(ui::UiTexts::kEditOverlayDocument)->CloneTree(header);
  }
  LayoutHelper = std::make_unique<ui::ScrollLayoutHelper>(*this);

  BuildLibraryTabs();
  BuildSelectionDetails();
  BuildRecordingControls();
  BuildLiveOutputSection();

  BrowserPages* self = this;
  BuildStreamSections();
  VisualElement* noticeHost = &ui::ElementQuery::Require(
      ui::ElementQuery::Require(root, BrowserTexts::kPageContainer), BrowserTexts::kNoticeHost);
  if (AppState::Settings->OscOutputFormat == kNoticeFormat && NoticeCheck) {
    StartCoroutine(RemoteNoticeRoutine(NoticeCheck, Support, noticeHost));
  }

  BuildViewportOverlay();
  BuildGuidanceHint();

  // The page flow shows the content over the page message's backdrop: only with a presenter.
  if (messagePresenter) StartPageFlow();
  StartCoroutine(CreateRoutineD([self]() -> std::size_t {
    return self->Controller && self->Controller->PendingWaits > 0 ? static_cast<std::size_t>(self->Controller->PendingWaits)
                                                                  : 0u;
  }));
  FitViewCamera(ui::ElementQuery::Require(root, BrowserTexts::kViewArea),
                OrbitCamera ? OrbitCamera->GetCamera() : engine::Ref<engine::Camera>());

  Messages = std::make_unique<ui::MessageQueue>(*this);
  VisualElement* area = &ui::ElementQuery::Require(root, ui::UiTexts::kMessageArea);
  StartCoroutine(ValueWatch::Observe([] { return GetOverlaysHidden(); },
                                     [area](const bool& hidden) { SetShown(!hidden, *area); }));
  StartCoroutine(HeaderStatusRoutine());
}

}  // namespace appweave::browser
