// Live output runs: each uninterrupted period of flowing output is reported when it starts and,
// with its length in seconds, when it ends (output off, another target, or no flow for 3 s of game
// time). Reporting ends for the page's life at the first page change or when the telemetry
// closes, reporting a run still going.
#include <memory>
#include <string>

#include "app/core/PageTracker.h"
#include "app/core/seams/StudioSeams.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/ui/browser/BrowserTexts.h"
#include "app/ui/browser/LiveOutputSection.h"
#include "app/ui/browser/UsageEvents.h"
#include "platform/engine/base/Time.h"

namespace appweave::browser {

namespace {

// Game seconds without flow after which a run has ended.
constexpr float kRunEndGraceSeconds = 3.0f;
constexpr std::int32_t kServiceTarget = 1;

}  // namespace

bool LiveOutputSection::IsOutputFlowing() const {
  if (!Settings->PoseModeEnabled || Settings->PoseMode == kServiceTarget) return false;
  if (Owner->OutputFlowProbe) return Owner->OutputFlowProbe();
  return Owner->Controller && Owner->Controller->IsHandDataLive();
}

void LiveOutputSection::ReportRunEnd() {
  Telemetry::Send(UsageEvents::kLiveOutput, UsageEvents::kRunEnded,
                  {{std::string(BrowserTexts::kKeyTarget), SettingsEnums::PoseModeName(Run.Target)},
                   {std::string(BrowserTexts::kKeyDuration), Telemetry::Round(Run.LastActiveTime - Run.StartTime, 1)}});
  Run.Active = false;
}

engine::IEnumerator LiveOutputSection::RunReportRoutine(std::shared_ptr<LiveOutputSection> self) {
  const engine::WaitUntil flowing{[raw = self.get()] { return raw->IsOutputFlowing(); }};
  while (true) {
    co_yield flowing;
    LiveOutputRun& run = self->Run;
    run.StartTime = run.LastActiveTime = engine::Time::realtimeSinceStartup();
    run.LastSeenTime = engine::Time::time();
    run.Active = true;
    run.Target = self->Settings->PoseMode;
    Telemetry::Send(UsageEvents::kLiveOutput, UsageEvents::kRunStarted,
                    {{std::string(BrowserTexts::kKeyTarget), SettingsEnums::PoseModeName(run.Target)}});
    while (self->Settings->PoseModeEnabled && self->Settings->PoseMode == run.Target &&
           engine::Time::time() - run.LastSeenTime <= kRunEndGraceSeconds) {
      if (self->IsOutputFlowing()) {
        run.LastActiveTime = engine::Time::realtimeSinceStartup();
        run.LastSeenTime = engine::Time::time();
      }
      co_yield nullptr;
    }
    self->ReportRunEnd();
  }
}

void LiveOutputSection::SubscribeTeardown() {
  std::weak_ptr<LiveOutputSection> weak = weak_from_this();
  PageChangedId = PageTracker::AddPageChanged([weak](const std::string&) {
    if (const auto self = weak.lock()) self->Teardown();
  });
  ClosingId = TelemetryClosing::Add([weak] {
    if (const auto self = weak.lock()) self->Teardown();
  });
}

void LiveOutputSection::Unsubscribe() {
  if (PageChangedId >= 0) PageTracker::RemovePageChanged(PageChangedId);
  if (ClosingId >= 0) TelemetryClosing::Remove(ClosingId);
  PageChangedId = ClosingId = -1;
}

void LiveOutputSection::Teardown() {
  if (PageChangedId < 0 && ClosingId < 0) return;
  Unsubscribe();
  if (Owner != nullptr) Owner->StopCoroutine(RunRoutine);
  if (Run.Active) ReportRunEnd();
  if (Settings->PoseModeEnabled) ReportEnabled(false);
}

}  // namespace appweave::browser
