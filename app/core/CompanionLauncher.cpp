/*
 * Runs the companion program in an endless coroutine and publishes each outcome in static values.
 * Bootstrap resets those values and, on the Windows player, creates the object whose Start begins
 * LaunchRoutine. Each pass starts the program, waits for its result, sorts it into clean, failed
 * or waiting (exit codes 10 and 11), and then idles until another run is due. The static values
 * outlive a pass, and the idle loop reads the clean flag back.
 */
#include "app/core/CompanionLauncher.h"

#include <filesystem>
#include <system_error>

#include "app/core/AppState.h"
#include "app/foundation/ProcessLauncher.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/WaitForSecondsRealtime.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/RuntimeInitializeOnLoad.h"

namespace appweave {
namespace {

constexpr const char* kObjectName = "CompanionLauncher";
constexpr const char* kRelativeFolder = "../Companion";
constexpr const char* kSubFolder = "bin";
constexpr const char* kProgramName = "companion.exe";
constexpr const char* kFolderOption = "--data=";
constexpr const char* kStartingNotice = "Starting the companion program...";
constexpr const char* kFailureNotice = "The companion program could not run; see the log";
constexpr const char* kExit10Notice = "The companion program found no headset; retrying";
constexpr const char* kExit11Notice = "The companion program's driver is not ready; retrying";
constexpr const char* kLogPrefix = "Companion program failed: ";
constexpr const char* kLogSuffix = " (it is started again while the tracker output is selected)";

// An explicit DataFolder wins. Otherwise the link to the running program gives its folder, and the
// working directory serves where that link cannot be read.
std::string DataFolderPath() {
  if (!CompanionLauncher::DataFolder.empty()) return CompanionLauncher::DataFolder;
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::current_path().string() : self.parent_path().string();
}

}  // namespace

engine::RuntimePlatform CompanionLauncher::Platform() {
  return platformOverride_ ? *platformOverride_ : engine::Application::platform();
}

void CompanionLauncher::Bootstrap() {
  // Inside an editor the companion counts as clean from the start; the player has no editor.
  lastRunClean_ = false;
  statusMessage_.reset();
  lastRunFailed_ = false;
  if (Platform() != engine::RuntimePlatform::WindowsPlayer) return;
  auto object = engine::GameObject::Create(kObjectName);
  object->AddComponent<CompanionLauncher>();
  // The object is created before the first scene loads and has to outlast scene changes, or its
  // coroutine would end with it.
  engine::Object::DontDestroyOnLoad(object);
}

void CompanionLauncher::RegisterBootstrap() {
  engine::RuntimeInitializeOnLoad::Register(engine::RuntimeInitializeLoadType::BeforeSceneLoad, kObjectName,
                                            &CompanionLauncher::Bootstrap);
}

void CompanionLauncher::Start() { StartCoroutine(LaunchRoutine()); }

engine::IEnumerator CompanionLauncher::LaunchRoutine() {
  // Normalising drops the parent step: a data folder /opt/app/data gives /opt/app/Companion.
  const std::filesystem::path folder =
      std::filesystem::absolute(std::filesystem::path(DataFolderPath()) / kRelativeFolder).lexically_normal();
  const std::string program =
      ProgramPathOverride ? *ProgramPathOverride : (folder / kSubFolder / kProgramName).string();
  bool errorLogged = false;
  const engine::Ref<engine::MonoBehaviour> host = SelfAs<engine::MonoBehaviour>();
  for (;;) {
    statusMessage_ = kStartingNotice;
    // Quoted because the folder may contain spaces. It is the companion's folder even when
    // ProgramPathOverride names another program.
    const std::string arguments = std::string(kFolderOption) + ProcessLauncher::QuoteArgument(folder.string());
    auto pending = ProcessLauncher::StartAsync(host, program, arguments, kRunTimeoutSeconds);
    co_yield pending;
    const ProcessResult result = pending->Value();
    pending.reset();
    lastRunClean_ = result.Success && result.ExitCode == 0;
    // Codes 10 and 11 count as neither clean nor failed, so both flags are false after them and
    // only the notice tells them apart.
    const bool failed = !result.Success || (result.ExitCode != 0 && result.ExitCode != 10 && result.ExitCode != 11);
    lastRunFailed_ = failed;
    if (lastRunClean_) {
      statusMessage_.reset();
    } else if (failed) {
      statusMessage_ = kFailureNotice;
    } else {
      statusMessage_ = result.ExitCode == 10 ? kExit10Notice : kExit11Notice;
    }
    // Logs the first failure of a streak: three failed runs give one entry, and a failure after a
    // run that ended with 10 is logged again.
    if (failed && !errorLogged) {
      const std::string reason =
          result.Error ? *result.Error : ProcessLauncher::DescribeExitCode(result.ExitCode, Platform());
      engine::Debug::LogError(std::string(kLogPrefix) + reason + kLogSuffix);
      errorLogged = true;
    } else if (!failed) {
      errorLogged = false;
    }
    // Waits at least once, so runs are 15 s or more apart. After a clean run the loop goes on
    // idling until the flag is cleared through SetLastRunClean or Bootstrap; a switch to format 11
    // is noticed at the next check.
    do {
      co_yield engine::WaitForSecondsRealtime{kIdleSeconds};
    } while (AppState::Settings->OscOutputFormat != 11 || lastRunClean_);
  }
}

}  // namespace appweave
