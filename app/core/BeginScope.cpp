/*
 * Reports a take cut short by a page change or by the application closing, and settles the live
 * avatar's solver. Whichever trigger fires first reaches ReportInterruptedTake, which drops both
 * subscriptions and then reads the controller's mode to decide whether an event is due.
 * WarmUpSolver stands apart from that path.
 */
#include "app/core/BeginScope.h"

#include <string>

#include "app/avatar/AvatarComponent.h"
#include "app/avatar/SolverHost.h"
#include "app/core/AppState.h"
#include "app/core/MainController.h"
#include "app/core/Workspace.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/core/IdentifiedObject.h"

namespace appweave {

namespace {
constexpr const char* kKeyCharacterSelected = "character_selected";
constexpr const char* kKeyReason = "reason";
constexpr const char* kKeyRecordedSeconds = "recorded_seconds";
}  // namespace

void BeginScope::Arm() {
  triggers_.Subscribe([this] { OnPageChanged(); }, [this] { OnClosing(); });
}

void BeginScope::OnPageChanged() { ReportInterruptedTake(kReasonPageChanged); }

void BeginScope::OnClosing() { ReportInterruptedTake(kReasonClosing); }

void BeginScope::ReportInterruptedTake(std::string_view reason) {
  // Comes before the mode test, so a first page change in mode 0, for example, uses up the arming
  // without sending an event.
  triggers_.Unsubscribe();
  const std::int32_t mode = controller_.Mode;
  if (mode != 3 && mode != 4) return;
  bool characterSelected = false;
  if (const auto& workspace = AppState::CurrentWorkspace) {
    characterSelected = RecordSelection::GetSelected(workspace->Avatars) != nullptr;
  }
  TelemetryProperties properties;
  properties.emplace_back(kKeyCharacterSelected, characterSelected);
  properties.emplace_back(kKeyReason, std::string(reason));
  if (mode == 4) {
    properties.emplace_back(kKeyRecordedSeconds, Telemetry::Round(controller_.GetRecordedSeconds(), 1));
  } else {
    // Mode 3 sends the key too, with an empty value instead of a number.
    properties.emplace_back(kKeyRecordedSeconds, TelemetryValue{});
  }
  Telemetry::Send(18, 6, properties);
}

void BeginScope::WarmUpSolver() {
  if (!controller_.LiveAvatar) return;
  const std::shared_ptr<SolverHost>& host = controller_.LiveAvatar->solverHost;
  if (!host) return;
  host->ResetSolver();
  host->SetPairValue(engine::Vector2(0.0f, 0.0f));
  // Twenty steps of 1/60 s advance the solver by a third of a second within this one call, without
  // waiting for frames.
  for (int i = 0; i < kWarmUpSteps; ++i) {
    host->Solve(SolveSwitches{true, true, true, true}, nullptr, 1.0f / 60.0f, nullptr, std::nullopt);
  }
}

}  // namespace appweave
