// The post-processing queue: the runner component, its stale-folder clean-up and its main loop.
#include <chrono>
#include <filesystem>

#include "app/core/AppState.h"
#include "app/core/CoreTexts.h"
#include "app/core/JsonStore.h"
#include "app/core/PostprocessRunner.h"
#include "app/core/PrivateFolders.h"
#include "app/core/StoragePathRules.h"
#include "app/core/TakeRecord.h"
#include "app/core/Workspace.h"
#include "app/core/seams/MessageQueueSeam.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/foundation/TextUtil.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/core/GameObject.h"

namespace appweave {
namespace {

namespace fs = std::filesystem;

// Works through a workspace's takes one at a time, from finding a pending take to storing its
// result and reporting it. Start clears old folders and launches MainLoop, which picks the first
// take that passes IsPending and waits on ProcessTake before looking again. ProcessTake starts the
// job, then stores, discards or rejects its result. failedIds_ keeps a failed take from being
// picked again, while failureCount_ counts failures since the last stored take and ends the loop
// at kGiveUpFailures.
std::string HandWristValueFor(const TakeRecord& take) {
  return std::string(take.HandSourceText.find(CoreTexts::kHandModelMarker) != std::string::npos
                         ? CoreTexts::kHandWristHandModel
                         : CoreTexts::kHandWristBodyModel);
}

// The give-up report and the per-take report both start from this, so they carry the same event
// name and differ only in the fields added later.
TelemetryProperties EventHead() {
  return TelemetryProperties{{std::string(CoreTexts::kEventKey), std::string(CoreTexts::kEventPostprocess)}};
}

// Copies the run's output next to the take's data and points the take at it; then saves.
void Store(Workspace& ws, TakeRecord& take, const std::string& input, const PostprocessJobResult& res) {
  const fs::path folder = fs::path(input).parent_path();
  const fs::path stored = folder / fs::path(res.OutputStorePath).filename();
  // The copies come before any change to the take, so a copy that throws leaves its record still
  // pointing at the old data. Overwriting lets a repeated run replace files left by an earlier
  // one.
  fs::copy_file(res.OutputStorePath, stored, fs::copy_options::overwrite_existing);
  for (const std::string* extra : {&res.RepairLogPath, &res.RunLogPath}) {
    std::error_code ec;
    // The error-code overload makes a missing or unreadable log a skip instead of an exception; a
    // failure of the copy itself still throws and reaches ProcessTake's handler.
    if (fs::is_regular_file(*extra, ec)) {
      fs::copy_file(*extra, folder / fs::path(*extra).filename(), fs::copy_options::overwrite_existing);
    }
  }
  // Kept relative to the workspace root because ProcessTake resolves DataPath against the
  // workspace again.
  take.DataPath = StoragePaths::MakeRelative(ws.Root, stored.string());
  take.PostprocessMark = std::string(CoreTexts::kPostprocessMark);
  take.PipelineVersion = res.Repair->pipeline_version;
  take.HandWristSource = res.Repair->hand_wrist_source;
  JsonStore::Save(ws);
}

}  // namespace

engine::Ref<PostprocessRunner> PostprocessRunner::Bootstrap() {
  // Only the platform is tested here. A missing program file shows up later, as a failed run of
  // each take.
  if (!GetExecutablePath()) return engine::Ref<PostprocessRunner>();
  engine::Ref<engine::GameObject> object = engine::GameObject::Create(std::string(CoreTexts::kRunnerObjectName));
  engine::Ref<PostprocessRunner> runner = object->AddComponent<PostprocessRunner>();
  engine::Object::DontDestroyOnLoad(object);
  return runner;
}

int PostprocessRunner::CleanStaleWorkFolders() {
  // With 600 seconds, a clean-up at 12:00:00 uses 11:50:00 as its limit.
  const auto threshold = std::chrono::system_clock::now() - std::chrono::seconds(kStaleFolderSeconds);
  return PrivateFolders::DeleteStaleWorkFolders(
      engine::Application::temporaryCachePath(), CoreTexts::kWorkFolderPrefix, threshold,
      [](const std::string& folder, const std::string& error) {
        engine::Debug::LogWarning(std::string(CoreTexts::kWorkFolderDeleteA) + folder +
                                  std::string(CoreTexts::kWorkFolderDeleteB) + error);
      });
}

void PostprocessRunner::Start() {
  // Runs before the loop starts, so this runner has no work folder of its own yet.
  CleanStaleWorkFolders();
  StartCoroutine(MainLoop());
}

bool PostprocessRunner::IsPending(const TakeRecord& take) const {
  // A stored take drops out through the pipeline version that Store sets, a failed one through
  // failedIds_, which lives only in memory.
  return take.HasRawMotion && take.PipelineVersion.empty() && !failedIds_.contains(take.Id);
}

engine::IEnumerator PostprocessRunner::MainLoop() {
  for (;;) {
    // Tested before each search: fail, fail, stored, fail leaves the count at 1 and goes on, while
    // three failures with no stored take between them end the coroutine for good.
    if (failureCount_ >= kGiveUpFailures) {
      MessageQueue::Post(std::string(CoreTexts::kGiveUpA) + std::to_string(kGiveUpFailures) +
                             std::string(CoreTexts::kGiveUpB),
                         MessageKind::Warning);
      TelemetryProperties properties = EventHead();
      Telemetry::Set(properties, CoreTexts::kKeyReason, std::string(CoreTexts::kReasonGiveUp));
      Telemetry::Set(properties, CoreTexts::kKeyCount, failureCount_);
      Telemetry::Send(21, 6, properties);
      co_return;
    }
    const std::shared_ptr<Workspace> ws = AppState::CurrentWorkspace;
    std::shared_ptr<TakeRecord> pending;
    if (ws) {
      // The search is finished before anything is yielded, so no iterator into Takes is held while
      // other code may change the list.
      for (const auto& take : ws->Takes) {
        if (take && IsPending(*take)) {
          pending = take;
          break;
        }
      }
    }
    if (!pending) {
      co_yield engine::WaitForSecondsRealtime{1.0f};
      continue;
    }
    co_yield ProcessTake(ws, pending);
  }
}

engine::IEnumerator PostprocessRunner::ProcessTake(std::shared_ptr<Workspace> ws, std::shared_ptr<TakeRecord> take) {
  const std::string handWrist = HandWristValueFor(*take);
  std::string input;
  std::shared_ptr<AsyncResult<PostprocessJobResult>> completion;
  try {
    input = StoragePaths::ResolveRelative(*ws, take->DataPath);
  } catch (const std::exception& e) {
    // A record whose path leaves the workspace fails like a missing recording.
    PostprocessJobResult refused;
    refused.HandWristSource = handWrist;
    refused.Message = e.what();
    refused.StatusCode = std::string(CoreTexts::kStatusNoInput);
    // An already completed result skips the launch and the wait, and goes through the same failure
    // branch and report as a real run.
    completion = AsyncResult<PostprocessJobResult>::Completed(refused);
  }
  if (!completion) {
    const PostprocessJobOptions options{TimeoutSeconds, engine::Application::platform()};
    completion = StartJobRoutine(SelfAs<engine::MonoBehaviour>(), input, handWrist, options);
    co_yield completion;
  }
  const PostprocessJobResult& res = completion->Value();

  const std::shared_ptr<Workspace> current = AppState::CurrentWorkspace;
  // The workspace may have been switched or the take removed during the wait. Both are compared by
  // pointer, so an equal take in a reloaded workspace does not count.
  const bool inWs = current == ws && std::find(ws->Takes.begin(), ws->Takes.end(), take) != ws->Takes.end();
  bool stored = false;
  std::optional<std::string> reason;
  if (res.Success && inWs) {
    try {
      Store(*ws, *take, input, res);
      failureCount_ = 0;
      MessageQueue::Post(TextUtil::Wrap(take->Name) + std::string(CoreTexts::kStoredSuffix), MessageKind::Success);
      stored = true;
    } catch (const std::exception& e) {
      engine::Debug::LogException(e);
      // A store failure weighs as much as a failed run: the take is not retried and the count
      // moves towards giving up.
      failedIds_.insert(take->Id);
      ++failureCount_;
      reason = std::string(CoreTexts::kReasonStoreFailed);
      MessageQueue::Post(TextUtil::Wrap(take->Name) + std::string(CoreTexts::kStoreFailedSuffix), MessageKind::Error);
    }
  } else if (res.Success) {
    // The result is dropped without touching failedIds_ or failureCount_, so the take stays
    // pending and can run again when its workspace is current.
    engine::Debug::Log(std::string(CoreTexts::kLeftWorkspaceA) + take->Name + std::string(CoreTexts::kLeftWorkspaceB));
    reason = std::string(CoreTexts::kReasonLeftWorkspace);
  } else {
    failedIds_.insert(take->Id);
    ++failureCount_;
    reason = res.StatusCode;
    MessageQueue::Post(std::string(CoreTexts::kRunFailedMessageA) + TextUtil::Wrap(take->Name) +
                           std::string(CoreTexts::kRunFailedMessageB) + res.Message.value_or(""),
                       MessageKind::Error);
  }

  TelemetryProperties properties = EventHead();
  Telemetry::Set(properties, CoreTexts::kKeySuccess, res.Success && stored);
  Telemetry::Set(properties, CoreTexts::kKeyReason, reason ? TelemetryValue(*reason) : TelemetryValue());
  Telemetry::Set(properties, CoreTexts::kKeyStored, stored);
  Telemetry::Set(properties, CoreTexts::kKeyDuration, Telemetry::Round(res.ElapsedSeconds, 1));
  Telemetry::Set(properties, CoreTexts::kKeyHandWrist, handWrist);
  Telemetry::Set(properties, CoreTexts::kKeyMark, std::string(CoreTexts::kPostprocessMark));
  if (stored) {
    // stored implies res.Success, and Judge sets Success only together with Repair, so the pointer
    // is valid here.
    const RepairLogRecord& r = *res.Repair;
    Telemetry::Set(properties, "pipeline_version", r.pipeline_version);
    Telemetry::Set(properties, "input_frames", r.input_frames);
    Telemetry::Set(properties, "skipped_calibration_frames", r.skipped_calibration_frames);
    Telemetry::Set(properties, "output_rows", r.output_rows);
    Telemetry::Set(properties, "messages", r.packets->messages);
    Telemetry::Set(properties, "spliced", r.packets->spliced);
    Telemetry::Set(properties, "verbatim", r.packets->verbatim);
    Telemetry::Set(properties, "rows_without_message", r.packets->rows_without_message);
    Telemetry::Set(properties, "motion_without_row", r.packets->motion_without_row);
  }
  Telemetry::Send(21, 7, properties);
  // Comes last, since Store copies its files out of this folder.
  DeleteWorkFolder(res);
}

}  // namespace appweave
