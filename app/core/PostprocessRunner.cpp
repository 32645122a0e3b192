// One post-processing run: clipwright started in a fresh work folder and its outcome classified.
#include "app/core/PostprocessRunner.h"

#include <sys/stat.h>

#include <exception>
#include <filesystem>

#include "app/core/CoreTexts.h"
#include "app/core/PrivateFolders.h"
#include "app/foundation/PlatformUtil.h"
#include "app/foundation/ProcessLauncher.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/math/NumberText.h"

namespace appweave {
namespace {

namespace fs = std::filesystem;

// Runs the external program once for one recording and turns whatever happens into a single
// result. StartJobRoutine fills a JobState and starts RunJob, which calls Launch, yields until the
// process ends and passes the process result to Judge. All steps write into the shared job's
// Result, and Completion is set only at the end, so a waiting caller sees a finished result.
// Expected failures go through Fail, exceptions through FailFromException. The work folder
// outlives a judged run, because the caller still copies files from it and then deletes it.
struct JobState {
  std::shared_ptr<AsyncResult<PostprocessJobResult>> Completion;
  std::string InputStorePath;
  engine::Ref<engine::MonoBehaviour> Host;
  PostprocessJobOptions Options;
  PostprocessJobResult Result;
};

// An empty path, a failed stat, a folder or a device all give false. stat follows links, so a link
// to a regular file passes.
bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string PlatformName(engine::RuntimePlatform platform) {
  switch (platform) {
    case engine::RuntimePlatform::OSXEditor: return "OSXEditor";
    case engine::RuntimePlatform::OSXPlayer: return "OSXPlayer";
    case engine::RuntimePlatform::WindowsPlayer: return "WindowsPlayer";
    case engine::RuntimePlatform::WindowsEditor: return "WindowsEditor";
    case engine::RuntimePlatform::LinuxPlayer: return "LinuxPlayer";
    case engine::RuntimePlatform::LinuxEditor: return "LinuxEditor";
    // A platform without a name here appears as its enum number, so the no-executable message
    // still identifies it.
    default: return std::to_string(static_cast<int>(platform));
  }
}

// The launcher reports a time-out as a failure with exit code 0 and a marker in its error text.
// All of these must match; any other launcher failure is classed as run-failed.
bool IsLauncherTimeout(const ProcessResult& r) {
  return !r.Success && r.ExitCode == 0 && r.Error && r.Error->find(CoreTexts::kLauncherTimeoutMarker) != std::string::npos;
}

// Sets the verdict only. Paths, log tail and elapsed time already in the result stay for the
// caller.
void Fail(PostprocessJobResult& result, std::string message, std::string_view code) {
  result.Success = false;
  result.Message = std::move(message);
  result.StatusCode = std::string(code);
}

// Steps before the launch. Returns the launcher's completion, or null when the job ended here.
std::shared_ptr<AsyncResult<ProcessResult>> Launch(JobState& job) {
  PostprocessJobResult& result = job.Result;
  const std::optional<std::string> exe = PostprocessRunner::GetExecutablePath(job.Options.Platform);
  // A platform without a path and a path without a file end with the same status code.
  if (!exe || !IsRegularFile(*exe)) {
    Fail(result, std::string(CoreTexts::kNoExecutable) + PlatformName(job.Options.Platform), CoreTexts::kStatusNoExecutable);
    return nullptr;
  }
  if (!IsRegularFile(job.InputStorePath)) {
    Fail(result, std::string(CoreTexts::kNoInput) + job.InputStorePath, CoreTexts::kStatusNoInput);
    return nullptr;
  }
  // Created only after both checks, so a job that ends at one of them leaves no folder behind and
  // WorkFolder stays empty.
  result.WorkFolder = PrivateFolders::CreateWorkFolder(engine::Application::temporaryCachePath(),
                                                       CoreTexts::kWorkFolderPrefix);
  result.OutputStorePath = result.WorkFolder + "/" + std::string(CoreTexts::kOutputStoreName);
  result.RepairLogPath = result.WorkFolder + "/" + std::string(CoreTexts::kRepairLogName);
  result.RunLogPath = result.WorkFolder + "/" + std::string(CoreTexts::kRunLogName);
  // The process receives this vector. The command line built below goes to the log only.
  const auto arguments = PostprocessRunner::BuildArguments(job.InputStorePath, result.OutputStorePath,
                                                           result.HandWristSource, result.RunLogPath);
  engine::Debug::Log(std::string(CoreTexts::kRunStarting) + *exe + " " +
                     PostprocessRunner::BuildCommandLine(job.InputStorePath, result.OutputStorePath,
                                                         result.HandWristSource, result.RunLogPath));
  return ProcessLauncher::StartAsync(job.Host, *exe, arguments, job.Options.TimeoutSeconds);
}

// Steps after the process result arrived.
void Judge(JobState& job, const ProcessResult& r, double launchTime) {
  PostprocessJobResult& result = job.Result;
  result.ElapsedSeconds = static_cast<float>(engine::Time::realtimeSinceStartupAsDouble() - launchTime);
  // Read before the verdict so that a failed run of any kind can log it.
  result.LogTail = PostprocessRunner::ReadLogTail(result.RunLogPath);
  if (!r.Success) {
    if (IsLauncherTimeout(r)) {
      Fail(result, std::string(CoreTexts::kTimedOutA) + engine::FormatFloat(job.Options.TimeoutSeconds, "F0") +
                       std::string(CoreTexts::kTimedOutB),
           CoreTexts::kStatusTimeout);
    } else {
      Fail(result, std::string(CoreTexts::kLaunchFailedA) + r.Error.value_or("") + std::string(CoreTexts::kLaunchFailedB),
           CoreTexts::kStatusRunFailed);
    }
  } else if (r.ExitCode != 0) {
    // The program's own last error is preferred; the exit code is described only when the run log
    // yields none. Exit code 2 with an ERROR line therefore reports that line's message.
    std::optional<std::string> summary = PostprocessRunner::ReadSummaryLine(result.RunLogPath);
    if (!summary) summary = std::string(CoreTexts::kExitedWith) + ProcessLauncher::DescribeExitCode(r.ExitCode);
    Fail(result, *summary, CoreTexts::kStatusRunFailed);
  } else if (IsRegularFile(result.OutputStorePath) && IsRegularFile(result.RepairLogPath)) {
    auto [repair, message] = PostprocessRunner::CheckResult(job.InputStorePath, result.OutputStorePath,
                                                            result.RepairLogPath, result.HandWristSource);
    // CheckResult signals failure through its message, so no message means the repair log is
    // present. Moving it only in that case keeps Success and a set Repair together, which the code
    // below and the queue rely on.
    result.Success = !message.has_value();
    if (result.Success) {
      result.Repair = std::move(repair);
    } else {
      Fail(result, *message, CoreTexts::kStatusCheckFailed);
    }
  } else {
    Fail(result, std::string(CoreTexts::kNoOutput), CoreTexts::kStatusNoOutput);
  }

  if (result.Success) {
    const RepairLogRecord& repair = *result.Repair;
    engine::Debug::Log(std::string(CoreTexts::kRunSucceeded) + "input_frames=" + std::to_string(repair.input_frames) +
                       " output_rows=" + std::to_string(repair.output_rows) +
                       " spliced=" + std::to_string(repair.packets->spliced) +
                       " verbatim=" + std::to_string(repair.packets->verbatim) + " hand_wrist_source=" +
                       result.HandWristSource + " elapsed=" + engine::FormatFloat(result.ElapsedSeconds, "F1") +
                       " s; " + PostprocessRunner::ReadLastLogLine(result.RunLogPath).value_or(""));
  } else {
    engine::Debug::LogError(std::string(CoreTexts::kRunFailedLog) + result.Message.value_or("") +
                            std::string(CoreTexts::kRunFailedTail) + result.LogTail);
  }
}

// A step that threw: the job ends as run-failed and its folder goes.
void FailFromException(JobState& job, const std::string& what) {
  // Overrides any verdict reached before the throw, including a success.
  Fail(job.Result, std::string(CoreTexts::kLaunchFailedA) + what + std::string(CoreTexts::kLaunchFailedB),
       CoreTexts::kStatusRunFailed);
  engine::Debug::LogError(std::string(CoreTexts::kRunFailedLog) + *job.Result.Message);
  PostprocessRunner::DeleteWorkFolder(job.Result);
  // Cleared so that the result no longer names the folder just deleted when the caller does its
  // own clean-up.
  job.Result.WorkFolder.clear();
}

// The coroutine of one run: it yields once, on the launcher, and completes the job on every path.
engine::IEnumerator RunJob(std::shared_ptr<JobState> job) {
  std::shared_ptr<AsyncResult<ProcessResult>> launched;
  double launchTime = 0.0;
  try {
    // Taken before Launch, so the elapsed time also covers its checks and folder creation. A job
    // that ends in Launch never reaches Judge and keeps 0.
    launchTime = engine::Time::realtimeSinceStartupAsDouble();
    launched = Launch(*job);
  } catch (const std::exception& e) {
    FailFromException(*job, e.what());
  }
  // Null after an early end or an exception in Launch; the result is then already final and there
  // is nothing to wait for.
  if (launched) {
    co_yield launched;
    try {
      Judge(*job, launched->Value(), launchTime);
    } catch (const std::exception& e) {
      FailFromException(*job, e.what());
    }
  }
  // Must be reached on every path: ProcessTake waits on this completion, and without it the queue
  // would stand still.
  job->Completion->SetResult(job->Result);
}

}  // namespace

std::shared_ptr<AsyncResult<PostprocessJobResult>> PostprocessRunner::StartJobRoutine(
    const engine::Ref<engine::MonoBehaviour>& host, const std::string& inputStorePath,
    const std::string& handWristSource, const PostprocessJobOptions& options) {
  auto job = std::make_shared<JobState>();
  // Has to exist before the coroutine starts, because RunJob sets it without a null test.
  job->Completion = std::make_shared<AsyncResult<PostprocessJobResult>>();
  job->InputStorePath = inputStorePath;
  job->Host = host;
  job->Options = options;
  // Set up front so that results of failed runs carry the requested source too.
  job->Result.HandWristSource = handWristSource;
  host->StartCoroutine(RunJob(job));
  return job->Completion;
}

std::optional<std::string> PostprocessRunner::GetExecutablePath(engine::RuntimePlatform platform) {
  const std::string tool(CoreTexts::kToolFolder);
  const std::string base = engine::Application::streamingAssetsPath() + "/" + tool + "/";
  if (PlatformUtil::IsWindowsPlatform(platform)) {
    return base + std::string(CoreTexts::kWindowsFolder) + "/" + std::string(CoreTexts::kToolSubfolder) + "/" +
           std::string(CoreTexts::kWindowsExecutable);
  }
  if (PlatformUtil::IsLinuxPlatform(platform)) {
    // The Linux program has the same name as the tool folder, so that name appears twice in the
    // path: base folder, platform folder, subfolder, program.
    return base + std::string(CoreTexts::kLinuxFolder) + "/" + std::string(CoreTexts::kToolSubfolder) + "/" + tool;
  }
  return std::nullopt;
}

std::vector<std::string> PostprocessRunner::BuildArguments(const std::string& inputStore, const std::string& outputStore,
                                                           const std::string& handWristSource,
                                                           const std::string& runLog) {
  // Each path is one element, so spaces in it need no quoting. The input must come before the
  // output, as neither has an option name of its own.
  return {std::string(CoreTexts::kArgPackets),
          inputStore,
          outputStore,
          std::string(CoreTexts::kArgHandWristSource),
          handWristSource,
          std::string(CoreTexts::kArgLog),
          runLog};
}

std::string PostprocessRunner::BuildCommandLine(const std::string& inputStore, const std::string& outputStore,
                                                const std::string& handWristSource, const std::string& runLog) {
  // Repeats the order of BuildArguments by hand; a change to one has to be made in the other, or
  // the log shows a different command from the one run.
  return std::string(CoreTexts::kArgPackets) + " " + ProcessLauncher::QuoteArgument(inputStore) + " " +
         ProcessLauncher::QuoteArgument(outputStore) + " " + std::string(CoreTexts::kArgHandWristSource) + " " +
         handWristSource + " " + std::string(CoreTexts::kArgLog) + " " + ProcessLauncher::QuoteArgument(runLog);
}

}  // namespace appweave
