/*
 * Drives the live-stream check. OnDocumentReady looks up the elements, binds the controls, starts
 * the watchers and repeating callbacks, and starts the page routine last. AppState::CameraOnlyMode
 * is the state they share: SetCameraOnly writes it, the watchers show or hide the detection line,
 * step pages and notice from it, and the per-frame timer pauses on it. Stream figures are read
 * from Controller when needed, and OnContinueClicked sends them on before changing the sub-page.
 */
#include "app/ui/browser/StreamCheckPanel.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/core/AppState.h"
#include "app/core/LiveFrameIntake.h"
#include "app/core/PageTracker.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/foundation/CoroutineUtil.h"
#include "app/foundation/ValueWatch.h"
#include "app/ui/browser/SetupEvents.h"
#include "app/ui/browser/SetupStepTabs.h"
#include "app/ui/browser/SetupTexts.h"
#include "app/ui/framework/CustomFieldElement.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/ui/framework/MessageQueue.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/base/WaitUntil.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/Toggle.h"

namespace appweave::browser {
namespace {

namespace T = SetupTexts;

// Pause between two RefreshRate calls, so the label is renewed about ten times a second. It does
// not enter into the rate shown, which comes from the controller's frame times.
constexpr float kRateSeconds = 0.1f;

// A free function because AppState::CameraOnlyMode is data: the toggle binding and the watchers
// need something they can call.
bool CameraOnly() { return AppState::CameraOnlyMode; }

// Searches in two steps, so an element of the same name outside the given container is not picked
// up.
engine::VisualElement& Named(StreamCheckPanel& page, std::string_view under, std::string_view name) {
  return ui::ElementQuery::Require(ui::ElementQuery::Require(StreamCheckPanel::GetRootElement(page), under), name);
}

// Runs in three stages: wait for the running controller, wait for the page frame to close, then
// play the closing routine if there is a presenter. The page handle is taken by value so that the
// coroutine frame holds its own copy across the waits.
engine::IEnumerator PageRoutine(engine::Ref<StreamCheckPanel> page) {
  engine::VisualElement& root = StreamCheckPanel::GetRootElement(*page);
  // The detection line: the element of the slot class and its label.
  const std::shared_ptr<engine::VisualElement> slot = ui::ElementQuery::RequireWithClass(root, T::kDetectionSlotClass).shared_from_this();
  // Hidden first, because the watcher that sets its text and visibility starts only after the wait
  // below.
  StreamCheckPanel::Hide(*slot);
  // The handle is copied once, so Controller must be set before this line runs: with an empty copy
  // the predicate stays false and the routine remains at its first wait.
  const engine::Ref<PointCloudViewController> controller = page->Controller;
  const engine::WaitUntil ready{[controller] { return controller && controller->Running; }};
  co_yield ready;

  // The cast gives null for a missing control or one of another type, and the indicators are then
  // left alone.
  if (auto* frame = dynamic_cast<CustomFieldElement*>(page->GetPageControl())) frame->SetIndicatorFlags(PaneFlags{true, true, true, false});
  const std::weak_ptr<engine::VisualElement> slotRef = slot;
  // Both values are watched as a pair, so a change of either one reruns the callback. For (false,
  // true) the line is shown with the detected text; for (true, false) it is hidden.
  page->StartCoroutine(ValueWatch::Observe(
      [page] { return std::pair<bool, bool>(AppState::CameraOnlyMode, page && page->ObjectsDetected()); },
      [slotRef](const std::pair<bool, bool>& state) {
        const auto element = slotRef.lock();
        if (!element) return;
        if (engine::Label* label = element->Q<engine::Label>()) {
          label->SetText(std::string(state.second ? T::kObjectsDetected : T::kObjectsNotDetected));
        }
        // The text above is set even when the line ends up hidden, so it is already right when
        // camera-only mode is switched off.
        StreamCheckPanel::SetShown(!state.first, *element);
      }));
  // An empty page handle counts as not closed, so the wait never ends on one and the code below
  // can use the page.
  const engine::WaitUntil closed{[page] { return page && page->IsPageFrameClosed(); }};
  co_yield closed;

  engine::VisualElement& pages = Named(*page, T::kStreamBody, T::kStreamPages);
  // The main page is chosen before the watcher below can reveal the container that OnDocumentReady
  // hid.
  StreamCheckPanel::ShowExclusive(ui::ElementQuery::Require(pages, T::kStreamPageMain));
  const std::weak_ptr<engine::VisualElement> pagesRef = pages.shared_from_this();
  page->StartCoroutine(ValueWatch::Observe(&CameraOnly, [pagesRef](const bool& on) {
    if (const auto element = pagesRef.lock()) StreamCheckPanel::SetShown(!on, *element);
  }));
  if (page->messagePresenter) {
    const engine::IEnumerator closing = page->CreateRoutineA();
    co_yield closing;
  }
}

}  // namespace

void StreamCheckPanel::SetCameraOnly(bool value) {
  // Setting the same value again must not send an event or reset the navigation progress.
  if (value == AppState::CameraOnlyMode) return;
  // Sent before the assignment below, since the previous value is read from AppState here.
  Telemetry::Send(T::kCategoryStreamCheck, T::kKindChanged,
                  {{std::string(T::kKeySetting), std::string(T::kCameraOnlySetting)},
                   {std::string(T::kKeyPrevious), AppState::CameraOnlyMode},
                   {std::string(T::kKeyValue), value}});
  AppState::CameraOnlyMode = value;
  // Takes back the flag that OnContinueClicked sets, so a changed switch means continuing again.
  AppState::NavigationFlags.B = false;
  AppState::NavigationFlags.C = false;
  AppState::NavigationState = NavigationStateRecord{std::string(T::kViewNames[0]), true, false};
}

// Answers false without a controller, which lets the watcher and the per-frame timer ask at any
// time.
bool StreamCheckPanel::ObjectsDetected() const {
  return Controller && LiveFrameIntake::HoldsObjects(Controller->LastObjectFrame.get());
}

// Needs Controller to be set. The flag is written before ShowSubPage, so whatever that call runs
// already sees it.
void StreamCheckPanel::OnContinueClicked() {
  AppState::NavigationFlags.B = true;
  Telemetry::Send(T::kCategoryStreamCheck, T::kKindOutcome,
                  {{std::string(T::kKeyCameraOnly), AppState::CameraOnlyMode},
                   {std::string(T::kKeyStreamRate), static_cast<std::int32_t>(Controller->RecentPointFrameTimes.size())},
                   {std::string(T::kKeyDetectionSeconds), Telemetry::Round(DetectionTime, 1)}});
  PageTracker::ShowSubPage(3);
}

void StreamCheckPanel::RefreshRate() {
  engine::VisualElement& box = Named(*this, T::kStreamBody, T::kStreamRate);
  const int n = static_cast<int>(Controller->RecentPointFrameTimes.size());
  ui::ElementQuery::Require<engine::Label>(box, T::kStreamRateLabel).SetText(T::Fill(T::kStreamRateFormat, std::to_string(n)));
  // The class is set or cleared on each refresh, so the warning goes away once the rate recovers:
  // 15 turns it on, 16 turns it off.
  box.EnableInClassList(T::kStreamRateLowClass, n < T::kLowRateBelow);
}

engine::IEnumerator StreamCheckPanel::CreatePageRoutine() { return PageRoutine(SelfAs<StreamCheckPanel>()); }

void StreamCheckPanel::OnDocumentReady() {
  const engine::Ref<StreamCheckPanel> self = SelfAs<StreamCheckPanel>();
  SetupPageButtons();
  ApplyPageLayout();
  SetupStepTabs::Bind(SelfAs<ui::UiPagePanel>());
  engine::VisualElement& root = GetRootElement(*this);
  ui::ElementQuery::Require(root, T::kStreamBody);
  engine::VisualElement& options = ui::ElementQuery::Require(root, T::kStreamOptions);
  auto& toggle = ui::ElementQuery::Require<engine::Toggle>(options, T::kCameraOnlyToggle);
  auto& button = ui::ElementQuery::Require<engine::Button>(options, T::kContinueButton);
  StartPageFlow();
  ui::MessageQueue messages(*this);
  // The step pages stay hidden until the page frame has closed.
  Hide(Named(*this, T::kStreamBody, T::kStreamPages));
  engine::VisualElement& notice = Named(*this, T::kStreamBody, T::kCameraOnlyNotice);
  BindToggle(toggle, &CameraOnly, &StreamCheckPanel::SetCameraOnly);
  DetectionTime = 0.0f;
  // Adds the length of each frame that had objects, so gaps in detection pause the sum without
  // resetting it: 60 such frames of 1/60 s add one second.
  CoroutineUtil::RunEveryFrame(self, [self] {
    if (self && !AppState::CameraOnlyMode && self->ObjectsDetected()) self->DetectionTime += engine::Time::deltaTime();
  });
  button.clickable().AddClicked([self] { if (self) self->OnContinueClicked(); });
  const std::weak_ptr<engine::VisualElement> noticeRef = notice.shared_from_this();
  StartCoroutine(ValueWatch::Observe(&CameraOnly, [noticeRef](const bool&) {
    if (const auto element = noticeRef.lock()) SetShown(AppState::CameraOnlyMode, *element);
  }));
  CoroutineUtil::RunRepeating(self, [self] { if (self) self->RefreshRate(); }, kRateSeconds);
  // The busy indicator runs where the page frame's footer has one.
  if (QueryInFooter() != nullptr) StartCoroutine(CreateRoutineD([self] {
    // Negative counts are raised to 0 before the cast, because -1 as std::size_t would become a
    // huge number.
    return self && self->Controller ? static_cast<std::size_t>(std::max(0, self->Controller->PendingWaits)) : std::size_t{0};
  }));
  // Started after the step pages are hidden, as this routine is what later reveals them.
  StartCoroutine(CreatePageRoutine());
  // Set last, so an exception from any step above leaves setUp() false.
  setUp_ = true;
}

}  // namespace appweave::browser
