// `CompanionLauncher`: on the Windows player, starts the companion program that receives output
// format 11, watches how each run ends, publishes the outcome in three static values and starts
// it again every 15 s while format 11 is selected and the last run was not clean. The program is
// always started once at launch.
//
// Platform and paths are injectable (SetPlatformForTests, ProgramPathOverride) so that the
// Windows branch runs in tests with a script as the companion; on the Linux player Bootstrap
// creates no launcher and the values stay false, empty and false. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/base/RuntimePlatform.h"
#include "platform/engine/core/MonoBehaviour.h"

namespace appweave {

class CompanionLauncher : public engine::MonoBehaviour {
 public:
  static constexpr float kRunTimeoutSeconds = 120.0f;
  static constexpr float kIdleSeconds = 15.0f;

  CompanionLauncher() = default;

  // The last run reported success and exit code 0.
  static bool LastRunClean() { return lastRunClean_; }
  static void SetLastRunClean(bool value) { lastRunClean_ = value; }
  // Notice about the companion for the status display; empty after a clean run.
  static const std::optional<std::string>& StatusMessage() { return statusMessage_; }
  static void SetStatusMessage(std::optional<std::string> value) { statusMessage_ = std::move(value); }
  // The last run failed: the start failed, or the exit code was not 0, 10 or 11.
  static bool LastRunFailed() { return lastRunFailed_; }
  static void SetLastRunFailed(bool value) { lastRunFailed_ = value; }

  // Start-up hook (registered as a load-time hook of the player): resets the values and, on the
  // Windows player only, creates the launcher object that survives scene loads.
  static void Bootstrap();
  // Registers Bootstrap as a before-scene-load hook.
  static void RegisterBootstrap();

  // ---- injection (tests) ----
  static void SetPlatformForTests(std::optional<engine::RuntimePlatform> platform) { platformOverride_ = platform; }
  // The program to start instead of the companion beside the data folder.
  static inline std::optional<std::string> ProgramPathOverride;
  // The application's data folder; empty: the folder of the running program.
  static inline std::string DataFolder;

  // The launch routine (started by Start).
  engine::IEnumerator LaunchRoutine();

 protected:
  void Start() override;

 private:
  static engine::RuntimePlatform Platform();

  static inline bool lastRunClean_ = false;
  static inline std::optional<std::string> statusMessage_;
  static inline bool lastRunFailed_ = false;
  static inline std::optional<engine::RuntimePlatform> platformOverride_;
};

}  // namespace appweave
