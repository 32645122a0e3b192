// Apply and verify: the edited area goes to the page's controller, which passes it to the local
// service and says whether it was accepted; an accepted area is then checked against the next
// 20 object frames within 10 s of real time: it counts as verified when on average fewer than 0.1
// objects a frame are tracked inside it (the area must be empty while it is applied). The outcome
// goes to the message area, the page state, the set-up flags and a usage event; a verified area
// completes the step and returns to the main page.
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/core/AppState.h"
#include "app/core/seams/MessageQueueSeam.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/ui/browser/CaptureAreaPanel.h"
#include "app/ui/browser/SetupTexts.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/base/WaitUntil.h"

namespace appweave::browser {
namespace {

namespace T = SetupTexts;

constexpr std::size_t kSampleFrames = 20;
constexpr float kVerifySeconds = 10.0f;
constexpr float kEmptyBelow = 0.1f;

struct Acceptance {
  bool accepted = false;
};

// The frame counted last (a frame counts once, by identity) and the real-time deadline.
struct Sampling {
  engine::Ref<AreaSetupViewController> controller;
  std::shared_ptr<const link::ObjsFrame> lastFrame;
  float deadline = 0.0f;
  bool HasNewFrame() const { return controller->LatestFrame != lastFrame; }
  bool TimedOut() const { return engine::Time::realtimeSinceStartup() >= deadline; }
};

// Gives the controller's busy count and the apply button back however the routine ends: at its
// last step, or when it is stopped on the way (its frame is then destroyed).
class BusyScope {
 public:
  explicit BusyScope(engine::Ref<CaptureAreaPanel> panel) : panel_(std::move(panel)) {
    panel_->ApplyButton().SetEnabled(false);
    ++panel_->Controller->PendingWaits;
  }
  ~BusyScope() { End(); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

  void End() {
    if (ended_) return;
    ended_ = true;
    if (panel_->Controller) --panel_->Controller->PendingWaits;
    // A page being torn down may have lost its document already.
    if (!panel_) return;
    const engine::Ref<engine::UIDocument> document = CaptureAreaPanel::GetDocument(*panel_);
    if (!document || document->rootVisualElement() == nullptr) return;
    if (engine::VisualElement* button = document->rootVisualElement()->Q(T::kApplyButton)) button->SetEnabled(true);
  }

 private:
  engine::Ref<CaptureAreaPanel> panel_;
  bool ended_ = false;
};

std::string CountsText(const std::vector<int>& samples) {
  std::string text(T::kVerifyCountsLog);
  for (int n : samples) text += " " + std::to_string(n);
  return text;
}

engine::IEnumerator ApplyRoutine(engine::Ref<CaptureAreaPanel> panel) {
  BusyScope busy(panel);
  const auto acceptance = std::make_shared<Acceptance>();
  AppState::NavigationFlags.C = false;
  AppState::NavigationState.Second = false;
  MessageQueue::PostDefault(T::kApplying);

  const AreaRect area = panel->Area;
  AreaSetupViewController::Alignment alignment;
  alignment.Corners = {engine::Vector2(area.XMin, area.YMax), engine::Vector2(area.XMin, area.YMin),
                       engine::Vector2(area.XMax, area.YMin), engine::Vector2(area.XMax, area.YMax)};
  alignment.AreaValues = engine::Vector2(0.0f, panel->AreaHeight);
  alignment.Centre = engine::Vector2(0.0f, area.OriginY);
  const std::function<void(bool)> onDone = [acceptance](bool accepted) { acceptance->accepted = accepted; };
  const engine::IEnumerator align = AreaSetupViewController::CreateAlignRoutine(panel->Controller, alignment, onDone);
  co_yield align;

  bool timedOut = false;
  if (acceptance->accepted) {
    AppState::NavigationState.First = false;
    const auto sampling = std::make_shared<Sampling>();
    sampling->deadline = engine::Time::realtimeSinceStartup() + kVerifySeconds;
    sampling->lastFrame = panel->Controller->LatestFrame;
    sampling->controller = panel->Controller;
    std::vector<int> samples;
    while (samples.size() < kSampleFrames && engine::Time::realtimeSinceStartup() < sampling->deadline) {
      const engine::WaitUntil next{[sampling] { return sampling->HasNewFrame() || sampling->TimedOut(); }};
      co_yield next;
      if (sampling->HasNewFrame()) {
        sampling->lastFrame = sampling->controller->LatestFrame;
        samples.push_back(sampling->lastFrame ? sampling->lastFrame->objs_size() : 0);
      }
    }
    if (samples.size() < kSampleFrames) {
      timedOut = true;
      AppState::NavigationState.First = true;
      MessageQueue::Post(T::kVerifyTimeout, MessageKind::Error);
      engine::Debug::LogError(T::kVerifyTimeoutLog);
    } else {
      engine::Debug::Log(CountsText(samples));
      float sum = 0.0f;
      for (int n : samples) sum += static_cast<float>(n);
      const bool verified = sum / static_cast<float>(samples.size()) < kEmptyBelow;
      AppState::NavigationState.Second = verified;
      if (verified) {
        MessageQueue::Post(T::kVerified, MessageKind::Success);
      } else {
        // The message asks the user to clear the area and apply again: the page stays in editing
        // (its Apply button in view), as after a time-out.
        AppState::NavigationState.First = true;
        MessageQueue::Post(T::kObjectsPresent, MessageKind::Warning);
      }
    }
  }

  const bool verified = AppState::NavigationState.Second;
  TelemetryValue result;
  if (!acceptance->accepted) {
    result = std::string(T::kResultRejected);
  } else if (!verified) {
    result = std::string(timedOut ? T::kResultTimeout : T::kResultObjects);
  }
  Telemetry::Send(T::kCategoryCaptureArea, T::kKindOutcome,
                  {{std::string(T::kKeyVerified), verified},
                   {std::string(T::kKeyResult), result},
                   {std::string(T::kKeyWidth), Telemetry::Round(area.XMax - area.XMin, 1)},
                   {std::string(T::kKeyDepth), Telemetry::Round(area.YMax - area.YMin, 1)},
                   {std::string(T::kKeyHeight), Telemetry::Round(panel->AreaHeight, 1)}});
  busy.End();
  if (verified) {
    panel->GuideDone.Set(true);
    AppState::NavigationFlags.C = true;
    PageTracker::ShowMainPage();
  }
}

}  // namespace

void CaptureAreaPanel::StartApply() { StartCoroutine(CreateApplyRoutine()); }

engine::IEnumerator CaptureAreaPanel::CreateApplyRoutine() { return ApplyRoutine(SelfAs<CaptureAreaPanel>()); }

}  // namespace appweave::browser
