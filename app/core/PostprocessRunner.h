// `PostprocessRunner`: the background post-processing of recorded takes by the clipwright
// program, one take at a time, for as long as the application runs.
//
// One run (PostprocessRunner.cpp, RunJob): the take's packet store is handed to clipwright in a
// fresh private work folder (an argument vector, never a shell line; BuildCommandLine is for logs
// only); the outcome (launch, exit code, output store, repair log, run log) becomes one
// PostprocessJobResult. The checks and run-log readers are in PostprocessChecks.cpp. The queue
// (PostprocessQueue.cpp) finds the current workspace's takes that carry raw motion and are not
// post-processed, runs each, copies the output store, repair log and run log next to the take's
// data, points the take at the stored output, records the pipeline version and hand-wrist source,
// saves the index and deletes the work folder; it gives up after three failures in a row.
//
// Main thread only: the waits are coroutine yields.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/core/PostprocessJobResult.h"
#include "app/foundation/AsyncResult.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/base/RuntimePlatform.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"

namespace appweave {

class TakeRecord;
class Workspace;

// How one run is made: its time-out and the platform whose executable it looks for.
struct PostprocessJobOptions {
  float TimeoutSeconds = 600.0f;
  engine::RuntimePlatform Platform = engine::Application::platform();
};

class PostprocessRunner : public engine::MonoBehaviour {
 public:
  static constexpr float kDefaultTimeoutSeconds = 600.0f;
  static constexpr int kGiveUpFailures = 3;
  static constexpr int kLogTailLines = 50;
  static constexpr int kProbeFramesWithEntries = 120;
  // Work folders older than this are left-overs of an earlier run of the application.
  static constexpr int kStaleFolderSeconds = 600;

  // ---- one run (PostprocessRunner.cpp) ----
  // Creates the job, starts RunJob on host and returns its completion at once.
  static std::shared_ptr<AsyncResult<PostprocessJobResult>> StartJobRoutine(
      const engine::Ref<engine::MonoBehaviour>& host, const std::string& inputStorePath,
      const std::string& handWristSource, const PostprocessJobOptions& options = {});
  // The path of clipwright for the platform (streamingAssetsPath/clipwright/<platform>/bin/...),
  // none for a platform other than Windows and Linux. Existence is not checked.
  static std::optional<std::string> GetExecutablePath(engine::RuntimePlatform platform = engine::Application::platform());
  static bool IsAvailable() { return GetExecutablePath().has_value(); }
  // The arguments clipwright is started with: --packets in out --hand-wrist-source value --log log.
  static std::vector<std::string> BuildArguments(const std::string& inputStore, const std::string& outputStore,
                                                 const std::string& handWristSource, const std::string& runLog);
  // The same as one line with each path quoted, for log lines.
  static std::string BuildCommandLine(const std::string& inputStore, const std::string& outputStore,
                                      const std::string& handWristSource, const std::string& runLog);

  // ---- checks and run-log readers (PostprocessChecks.cpp) ----
  // (repair log, none) when the repair log has a packets block, names the requested hand-wrist
  // source exactly and both stores hold the same record count; else (null, the failure text).
  static std::pair<std::shared_ptr<RepairLogRecord>, std::optional<std::string>> CheckResult(
      const std::string& inputStore, const std::string& outputStore, const std::string& repairLog,
      const std::string& requestedHandWristSource);
  // All lines of a text file; empty when it is missing or unreadable.
  static std::vector<std::string> ReadLogLines(const std::string& path);
  // The last 50 lines joined with the tail separator.
  static std::string ReadLogTail(const std::string& runLog);
  static std::optional<std::string> ReadLastLogLine(const std::string& runLog);
  // The message of the last ERROR or FATAL line of the run log.
  static std::optional<std::string> ReadSummaryLine(const std::string& runLog);
  // Deletes the result's work folder without following links; failures are logged.
  static void DeleteWorkFolder(const PostprocessJobResult& result);
  // Whether one of the store's first frames with entries (at most 120) carries raw motion. Every
  // length is checked against the bytes left; a corrupt store is logged and gives false.
  static bool ProbeRawMotionWidth(const std::string& storePath);

  // ---- the queue (PostprocessQueue.cpp) ----
  // Creates the runner's object (kept across scene loads) when the platform has an executable
  // path; returns the runner, or a missing reference.
  static engine::Ref<PostprocessRunner> Bootstrap();
  // Raw motion, not post-processed, and not failed since the start.
  bool IsPending(const TakeRecord& take) const;
  engine::IEnumerator MainLoop();
  engine::IEnumerator ProcessTake(std::shared_ptr<Workspace> ws, std::shared_ptr<TakeRecord> take);
  // Deletes the work folders of earlier runs (older than 600 s) from the private temporary folder.
  static int CleanStaleWorkFolders();

  // Time-out of each run, seconds.
  float TimeoutSeconds = kDefaultTimeoutSeconds;
  int FailureCount() const { return failureCount_; }
  const std::unordered_set<std::string>& FailedIds() const { return failedIds_; }

 protected:
  void Start() override;

 private:
  std::unordered_set<std::string> failedIds_;
  int failureCount_ = 0;
};

}  // namespace appweave
