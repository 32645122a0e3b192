/*
 * Playback state lives in AppState::Settings, and this code reacts to it or moves it on.
 * LoadSelectedRecord turns the key into a take and hands its frames to the controller; Advance
 * uses the number of those frames to step the position from 0 to 1. Beside this, the telemetry
 * routine opens a run in OpenRun when playback becomes active, and ReportRunEnd closes it, called
 * either by that routine or by Stop. Settings must exist before a monitor is constructed.
 */
#include "app/core/PlaybackMonitor.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <string>

#include "app/avatar/AvatarComponent.h"
#include "app/avatar/SolverHost.h"
#include "app/core/AppState.h"
#include "app/core/MainController.h"
#include "app/core/TakeRecord.h"
#include "app/core/Workspace.h"
#include "app/core/seams/MessageQueueSeam.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/foundation/Errors.h"
#include "app/foundation/TextUtil.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/base/WaitUntil.h"

namespace appweave {

namespace {
constexpr const char* kKeyTake = "take";
constexpr const char* kKeyDuration = "duration";
constexpr const char* kKeyPaused = "paused";
constexpr const char* kNoticeCannotPlay = "Cannot play ";
constexpr const char* kNoticePlayingInstead = ", playing ";
constexpr const char* kNoticeInstead = " instead.";

bool IsBuiltIn(const MainController& controller, const std::shared_ptr<TakeRecord>& take) {
  return controller.IsBuiltInRecord(take);
}
}  // namespace

PlaybackMonitor::PlaybackMonitor(MainController& controller)
    : LastPosition(AppState::Settings->PlaybackPosition), controller_(controller) {}

// A workspace take hides a built-in one with the same Id because the workspace is searched first.
// Null entries are skipped in both searches.
std::shared_ptr<TakeRecord> PlaybackMonitor::FindRecord(const std::string& key) const {
  auto matches = [&key](const std::shared_ptr<TakeRecord>& take) { return take && take->Id == key; };
  if (const auto& workspace = AppState::CurrentWorkspace) {
    const auto found = std::find_if(workspace->Takes.begin(), workspace->Takes.end(), matches);
    if (found != workspace->Takes.end()) return *found;
  }
  const auto& builtIn = controller_.BuiltInRecords;
  if (!builtIn || builtIn->empty()) return nullptr;
  const auto found = std::find_if(builtIn->begin(), builtIn->end(), matches);
  return found != builtIn->end() ? *found : builtIn->front();
}

void PlaybackMonitor::LoadSelectedRecord() {
  AppSettings& settings = *AppState::Settings;
  std::shared_ptr<TakeRecord> take = FindRecord(settings.PlaybackKey);
  controller_.CurrentTake = take;
  if (!take) {
    engine::Debug::Log("No take to play back: the workspace has none under the chosen key and no built-in take ships");
    controller_.SetPlaybackFrames(std::make_shared<const MainController::FrameList>());
    return;
  }
  try {
    controller_.SetPlaybackFrames(
        std::make_shared<const MainController::FrameList>(controller_.LoadPlaybackFrames(take)));
    return;
  } catch (const AppError& error) {
    // I/O errors, unreadable stores and paths refused outside the workspace.
    engine::Debug::LogError("Cannot read take '" + take->Name + "' (" + take->DataPath + "): " + error.what());
    // A failed built-in take gets no substitute, since the substitute is itself a built-in take.
    // Past this test the built-in list is known to hold an entry, which the front() call below
    // depends on.
    if (IsBuiltIn(controller_, take) || !controller_.BuiltInRecords || controller_.BuiltInRecords->empty()) {
      // Nothing to fall back to: this take plays nothing; the rest of the studio goes on.
      controller_.SetPlaybackFrames(std::make_shared<const MainController::FrameList>());
      return;
    }
  } catch (const std::filesystem::filesystem_error& error) {
    engine::Debug::LogError("Cannot read take '" + take->Name + "' (" + take->DataPath + "): " + error.what());
    if (IsBuiltIn(controller_, take) || !controller_.BuiltInRecords || controller_.BuiltInRecords->empty()) {
      controller_.SetPlaybackFrames(std::make_shared<const MainController::FrameList>());
      return;
    }
  }
  const std::shared_ptr<TakeRecord> fallback = controller_.BuiltInRecords->front();
  MessageQueue::Post(std::string(kNoticeCannotPlay) + TextUtil::Wrap(take->Name) + kNoticePlayingInstead +
                         TextUtil::Wrap(fallback->Name) + kNoticeInstead,
                     MessageKind::Error);
  controller_.CurrentTake = fallback;
  // The stored key must follow the substitute: the telemetry loop compares it with its own copy
  // each frame, so the change ends the run of the unreadable take and starts one for the
  // substitute.
  settings.PlaybackKey = fallback->Id;
  settings.PlaybackPosition = 0.0f;
  try {
    controller_.SetPlaybackFrames(
        std::make_shared<const MainController::FrameList>(controller_.LoadPlaybackFrames(fallback)));
  } catch (const std::exception& error) {
    engine::Debug::LogError("Cannot read the built-in take '" + fallback->Name + "': " + error.what());
    controller_.SetPlaybackFrames(std::make_shared<const MainController::FrameList>());
  }
}

std::string PlaybackMonitor::GetRecordLabel(const std::shared_ptr<TakeRecord>& record) const {
  if (record && IsBuiltIn(controller_, record)) return record->Name;
  return std::string(kUserTakeLabel);
}

void PlaybackMonitor::OnPositionChanged(float position) {
  // Going from 0.9 to 0 resets the solver; 0.2 to 0.6 does not, as forward jumps are let through.
  // LastPosition is updated even without a live avatar.
  if (controller_.LiveAvatar && LastPosition > position) {
    if (const auto& host = controller_.LiveAvatar->solverHost) host->ResetSolver();
  }
  LastPosition = position;
}

void PlaybackMonitor::Advance() {
  AppSettings& settings = *AppState::Settings;
  if (!settings.PlaybackActive) return;
  float x = settings.PlaybackPosition;
  if (!settings.PlaybackPaused) {
    // The position is a fraction of the take: 300 frames last 5 s, so a frame time of 0.02 s adds
    // 0.004.
    const float frames = static_cast<float>(controller_.PlaybackFrames ? controller_.PlaybackFrames->size() : 0);
    // An empty take has no length: the step is infinite and the position falls back to 0 below.
    x = x + engine::Time::deltaTime() / (frames / 60.0f);
    // Playback loops: passing the end restarts at 0 and drops the overshoot.
    if (x > 1.0f) x = 0.0f;
  }
  if (!(x >= 0.0f)) x = 0.0f;  // also a NaN from 0 / 0
  // Takes effect only while paused, when a position set elsewhere may exceed 1; a running one has
  // already wrapped to 0.
  if (x > 1.0f) x = 1.0f;
  settings.PlaybackPosition = x;
}

namespace {

// Loops until its coroutine is stopped, one pass per run. It holds a plain pointer, so the monitor
// must outlive it.
engine::IEnumerator TelemetryLoop(PlaybackMonitor* monitor) {
  for (;;) {
    const engine::WaitUntil enabled{[] { return AppState::Settings->PlaybackActive; }};
    co_yield enabled;
    const std::string key = AppState::Settings->PlaybackKey;
    monitor->OpenRun = PlaybackMonitor::PlaybackRun{key, engine::Time::realtimeSinceStartup(), 0.0f};
    const std::string label = monitor->GetRecordLabel(monitor->FindRecord(key));
    TelemetryProperties properties;
    properties.emplace_back(kKeyTake, label);
    Telemetry::Send(17, 5, properties);
    engine::Debug::Log("Playback of " + label + " started");
    while (AppState::Settings->PlaybackActive && AppState::Settings->PlaybackKey == key) {
      // Pausing does not end the run; its time is added up on the unscaled clock, to match the
      // real-time StartTime.
      if (AppState::Settings->PlaybackPaused && monitor->OpenRun) {
        monitor->OpenRun->PausedTime += engine::Time::unscaledDeltaTime();
      }
      co_yield nullptr;
    }
    monitor->ReportRunEnd();
  }
}

}  // namespace

engine::IEnumerator PlaybackMonitor::CreateTelemetryRoutine() { return TelemetryLoop(this); }

// Does nothing without an open run, so the routine and Stop may both call it and a run is still
// reported once. The duration includes the pauses: 30 s with 10 s of them paused is sent as 30 and
// 10.
void PlaybackMonitor::ReportRunEnd() {
  if (!OpenRun) return;
  const std::string label = GetRecordLabel(FindRecord(OpenRun->Key));
  TelemetryProperties properties;
  properties.emplace_back(kKeyTake, label);
  properties.emplace_back(kKeyDuration,
                          Telemetry::Round(engine::Time::realtimeSinceStartup() - OpenRun->StartTime, 1));
  properties.emplace_back(kKeyPaused, Telemetry::Round(OpenRun->PausedTime, 1));
  Telemetry::Send(17, 6, properties);
  engine::Debug::Log("Playback of " + label + " ended; " + std::to_string(controller_.PlayedFrameCount) +
                     " take frames played since the start");
  OpenRun.reset();
}

void PlaybackMonitor::SubscribeStop() {
  stopTriggers_.Subscribe([this] { Stop(); }, [this] { Stop(); });
}

// Unsubscribing first keeps the second trigger from calling again, and the routine is stopped
// before the report so that it cannot open another run afterwards. The run it leaves open is
// closed here.
void PlaybackMonitor::Stop() {
  stopTriggers_.Unsubscribe();
  controller_.StopCoroutine(TelemetryRoutine);
  TelemetryRoutine = engine::Coroutine();
  ReportRunEnd();
}

}  // namespace appweave
