// The recording routine (mode 4): opens the take's stores, lets the intake and the device
// bridges fill them until a stop request, a tracking lapse or a store error, closes them on every
// way out, and finishes the take into the workspace or salvages its stores.
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/AppState.h"
#include "app/core/IdentifiedObject.h"
#include "app/core/MainController.h"
#include "app/core/Workspace.h"
#include "app/core/seams/MessageQueueSeam.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/foundation/Errors.h"
#include "app/foundation/TextUtil.h"
#include "app/foundation/PacketStoreWriter.h"
#include "app/tracking/CameraImageSubscriber.h"
#include "app/tracking/ObjsFrameSubscriber.h"
#include "app/tracking/ServiceHost.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/base/WaitUntil.h"

namespace appweave {

namespace {

constexpr const char* kFailureText = "failed";
// What the user is told of a discarded take: its name (when it has one) and that nothing stays.
constexpr const char* kDiscardedNamedA = "Take ";
constexpr const char* kDiscardedNamedB = " was discarded: nothing of it was kept.";
constexpr const char* kDiscardedUnnamed = "The take was discarded: nothing of it was kept.";
constexpr const char* kTrackingLapsedText = "tracking lost";
constexpr const char* kKeyCharacterSelected = "character_selected";
constexpr const char* kKeyEndReason = "end_reason";
constexpr const char* kKeyRecordedSeconds = "recorded_seconds";
constexpr const char* kKeySuccess = "success";
constexpr const char* kKeyFailure = "failure";
constexpr const char* kNoticeFinishFailed = "The take could not be stored.";

// Shared with the stop predicate: the controller and the take's writers.
struct RecordingScope {
  MainController* Controller = nullptr;
  std::vector<PacketStoreWriter*> Writers;

  bool HasTrackingLapsed() const {
    const auto tracked = Controller->Slots.find(3);
    const float arrival = tracked != Controller->Slots.end() ? tracked->second.ArrivalTime : 0.0f;
    return engine::Time::time() > arrival + AppState::TrackingGraceSeconds;
  }
  bool ShouldStop() const {
    if (Controller->RequestStopRecording || Controller->RequestDiscardRecording) return true;
    if (HasTrackingLapsed()) return true;
    for (const PacketStoreWriter* writer : Writers) {
      if (MainController::HasWriterError(*writer)) return true;
    }
    return false;
  }
};

// Closes every writer once, on every way out of the take (also when the routine is dropped).
class WriterCloser {
 public:
  explicit WriterCloser(const std::vector<PacketStoreWriter*>& writers) : writers_(writers) {}
  ~WriterCloser() {
    try {
      CloseAll();
    } catch (...) {
      // Closing never escapes a routine being torn down; each failure was logged.
    }
  }
  // Closes each writer in order; returns the first I/O or access error (logged, not thrown).
  std::exception_ptr CloseAll() {
    std::exception_ptr first;
    if (closed_) return first;
    closed_ = true;
    for (PacketStoreWriter* writer : writers_) {
      try {
        writer->Close();
      } catch (const std::exception& error) {
        if (!MainController::IsIoOrAccessError(error)) throw;
        engine::Debug::LogError("Could not close the store " + writer->Path() + ": " + error.what());
        if (!first) first = std::current_exception();
      }
    }
    return first;
  }

 private:
  const std::vector<PacketStoreWriter*>& writers_;
  bool closed_ = false;
};

bool CharacterSelected() {
  const auto& workspace = AppState::CurrentWorkspace;
  return workspace && RecordSelection::GetSelected(workspace->Avatars) != nullptr;
}

std::string ErrorText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

// The stop is locked from the routine's start until its stores take the recording, and again from
// the end of the take on; it is released on every way out (also when the routine is dropped).
struct StopLock {
  MainController* Controller;
  explicit StopLock(MainController* c) : Controller(c) { Controller->StopLocked = true; }
  ~StopLock() { Controller->StopLocked = false; }
  StopLock(const StopLock&) = delete;
  StopLock& operator=(const StopLock&) = delete;
};

engine::IEnumerator RecordingRoutine(MainController* c) {
  auto scope = std::make_shared<RecordingScope>();
  scope->Controller = c;
  const StopLock lock(c);
  c->Mode = 4;
  AppState::Settings->PlaybackActive = false;
  const bool includeImages = AppState::RecordCameraImages;
  ServiceHost* host = c->Host();
  if (host == nullptr || host->ObjectFrames() == nullptr || host->CameraImages() == nullptr) {
    engine::Debug::LogError("Recording is impossible: the service host's subscribers are missing");
    c->RunModeRoutine(c->CreateReadyRoutine());
    co_return;
  }
  scope->Writers.push_back(&host->ObjectFrames()->Recorder());
  if (includeImages) scope->Writers.push_back(&host->CameraImages()->Recorder());
  for (PacketStoreWriter* writer : c->ActiveBridgeWriters()) scope->Writers.push_back(writer);

  std::exception_ptr error;
  bool opened = false;
  bool otherFailure = false;
  {
    WriterCloser closer(scope->Writers);
    try {
      // An earlier salvage that failed kept its folder: its stores go there before new ones start.
      const bool salvaged = !c->TakeFolder || c->SaveTakePackets();
      if (salvaged) {
        bool all = true;
        for (PacketStoreWriter* writer : scope->Writers) {
          try {
            writer->Open();
          } catch (const std::exception& e) {
            if (!MainController::IsIoOrAccessError(e)) throw;
            error = std::current_exception();
            all = false;
            break;
          }
        }
        opened = all;
      }
    } catch (const std::exception& e) {
      engine::Debug::LogError(std::string("Recording failed: ") + e.what());
      otherFailure = true;
    }
    if (opened) {
      const engine::WaitUntil stop{[scope] { return scope->ShouldStop(); }};
      c->StopLocked = false;
      co_yield stop;
      c->StopLocked = true;
    }
    try {
      const std::exception_ptr closeError = closer.CloseAll();
      if (!error) error = closeError;
    } catch (const std::exception& e) {
      engine::Debug::LogError(std::string("Closing the take's stores failed: ") + e.what());
      otherFailure = true;
    }
  }

  // A discarded take: what it recorded goes, and nothing of it is stored or reported as a take.
  if (c->RequestDiscardRecording) {
    for (const PacketStoreWriter* writer : scope->Writers) {
      std::error_code removeError;
      std::filesystem::remove(writer->Path(), removeError);
      if (removeError) {
        engine::Debug::LogError("Could not remove the discarded store " + writer->Path() + ": " + removeError.message());
      }
    }
    engine::Debug::Log("The take being recorded was discarded");
    MessageQueue::PostDefault(c->TakeName.empty() ? std::string(kDiscardedUnnamed)
                                                  : kDiscardedNamedA + TextUtil::Wrap(c->TakeName) + kDiscardedNamedB);
    c->RunModeRoutine(c->CreateReadyRoutine());
    co_return;
  }
  if (!error) {
    for (const PacketStoreWriter* writer : scope->Writers) {
      if (const std::exception_ptr held = writer->LastError()) {
        error = held;
        break;
      }
    }
  }
  std::optional<std::string> failure;
  if (!opened || error || otherFailure) failure = kFailureText;
  if (error) {
    engine::Debug::LogError("The take failed: " + ErrorText(error));
    c->SaveTakePackets();
  }
  const float seconds = Telemetry::Round(c->GetRecordedSeconds(), 1);
  if (!c->RequestStopRecording) {
    TelemetryProperties properties;
    properties.emplace_back(kKeyCharacterSelected, CharacterSelected());
    properties.emplace_back(kKeyEndReason,
                            std::string(opened && scope->HasTrackingLapsed() ? kTrackingLapsedText : kFailureText));
    properties.emplace_back(kKeyRecordedSeconds, seconds);
    Telemetry::Send(18, 6, properties);
  }
  if (!failure) {
    try {
      c->FinishTake(includeImages);
    } catch (const std::exception& e) {
      // Whatever stops the take from being stored, its recordings are kept.
      engine::Debug::LogError(std::string("The take could not be stored: ") + e.what());
      MessageQueue::Post(kNoticeFinishFailed, MessageKind::Error);
      c->SaveTakePackets();
      failure = kFailureText;
    }
  }
  TelemetryProperties result;
  result.emplace_back(kKeySuccess, !failure.has_value());
  result.emplace_back(kKeyFailure, failure ? TelemetryValue(*failure) : TelemetryValue{});
  result.emplace_back(kKeyRecordedSeconds, failure ? TelemetryValue{} : TelemetryValue(seconds));
  Telemetry::Send(18, 7, result);
  c->RunModeRoutine(c->CreateReadyRoutine());
}

}  // namespace

engine::IEnumerator MainController::CreateRecordingRoutine() { return RecordingRoutine(this); }

}  // namespace appweave
