// The companion launcher with a shell script as the companion: the outcome values per exit code,
// one log line per streak of failures, restarts only under the tracker output, and no launcher
// on the Linux player.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/core/AppState.h"
#include "app/core/CompanionLauncher.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/app/core/CoreTestSupport.h"

namespace appweave {
namespace {

namespace fs = std::filesystem;
using test_support::RunFramesUntil;

// Each test gets its own folder holding a shell script that adds a line to the file runs and then
// exits with the number in the file code. A test can therefore change the outcome between runs
// without touching the script, and count starts by counting lines. The launcher's settings are
// static, so TearDown has to undo everything SetUp sets.
class CompanionLauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep the folders apart when several test processes run at
    // once.
    folder = fs::temp_directory_path() / ("companion-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder);
    const fs::path script = folder / "companion.sh";
    // The stream is a temporary and closes at the end of this statement, so the script is complete
    // before it is started. It reads code as its last step: a new ExitWith value takes effect in
    // any run that has not got that far.
    std::ofstream(script) << "#!/bin/sh\necho run >> '" << (folder / "runs").string() << "'\nexit $(cat '"
                          << (folder / "code").string() << "')\n";
    fs::permissions(script, fs::perms::owner_all);
    CompanionLauncher::ProgramPathOverride = script.string();
    CompanionLauncher::DataFolder = folder.string();
    CompanionLauncher::SetPlatformForTests(engine::RuntimePlatform::WindowsPlayer);
    savedFormat = AppState::Settings->OscOutputFormat;
  }
  void TearDown() override {
    // The launcher goes first, while the script, the overrides and the folder it was started with
    // still exist.
    if (auto launcher = engine::Object::FindObjectOfType<CompanionLauncher>()) {
      engine::Object::DestroyImmediate(launcher->gameObject());
    }
    CompanionLauncher::ProgramPathOverride.reset();
    CompanionLauncher::DataFolder.clear();
    CompanionLauncher::SetPlatformForTests(std::nullopt);
    AppState::Settings->OscOutputFormat = savedFormat;
    fs::remove_all(folder);
  }
  void ExitWith(int code) { std::ofstream(folder / "code") << code; }
  // Before the first run there is no file; the stream fails to open, the loop body is not entered
  // and the count is 0, so this can be polled from the start.
  int Runs() const {
    std::ifstream in(folder / "runs");
    int count = 0;
    for (std::string line; std::getline(in, line);) ++count;
    return count;
  }
  // Frames of real time until the running program has ended and been judged.
  bool WaitForRuns(int runs) {
    return RunFramesUntil(
        [&] {
          // The script writes its line before it exits, so the count alone would be met by a
          // program still running. The status message leaving its starting text shows that the
          // exit was handled; an empty message, as after exit code 0, also passes.
          return Runs() >= runs &&
                 CompanionLauncher::StatusMessage() != std::optional<std::string>("Starting the companion program...");
        },
        500);
  }
  // One long frame of virtual time: the 15-second pause passes without waiting for it.
  static void IdlePause() { engine::PlayerLoop::RunFrame(15.5); }

  fs::path folder;
  std::int32_t savedFormat = 0;
};

TEST_F(CompanionLauncherTest, OutcomeByExitCode) {
  struct Case {
    int code;
    bool clean, failed;
    std::optional<std::string> message;
  };
  // Codes 10 and 11 are neither clean nor failed: they only leave a message. Code 3 is the one
  // case here that sets the failed flag.
  const Case cases[] = {
      {0, true, false, std::nullopt},
      {10, false, false, "The companion program found no headset; retrying"},
      {11, false, false, "The companion program's driver is not ready; retrying"},
      {3, false, true, "The companion program could not run; see the log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    if (auto launcher = engine::Object::FindObjectOfType<CompanionLauncher>()) {
      engine::Object::DestroyImmediate(launcher->gameObject());
    }
    // With the earlier case's line still there, the wait for one run could be met before this
    // case's program has run.
    fs::remove(folder / "runs");
    ExitWith(c.code);
    CompanionLauncher::Bootstrap();
    ASSERT_TRUE(WaitForRuns(1));
    EXPECT_EQ(CompanionLauncher::LastRunClean(), c.clean);
    EXPECT_EQ(CompanionLauncher::LastRunFailed(), c.failed);
    EXPECT_EQ(CompanionLauncher::StatusMessage(), c.message);
  }
}

// Walks through three starts: exit 10 under format 0 is not repeated after the pause, switching to
// format 11 brings the second run, and the third exits 0, which ends the restarts.
TEST_F(CompanionLauncherTest, RestartsOnlyUnderTheTrackerFormatAfterAnUncleanRun) {
  AppState::Settings->OscOutputFormat = 0;
  ExitWith(10);
  CompanionLauncher::Bootstrap();
  ASSERT_TRUE(WaitForRuns(1));
  IdlePause();
  // The condition is never met, so all ten frames run and an unwanted restart has time to show in
  // the count.
  RunFramesUntil([] { return false; }, 10);
  EXPECT_EQ(Runs(), 1);
  AppState::Settings->OscOutputFormat = 11;
  IdlePause();
  ASSERT_TRUE(WaitForRuns(2));
  ExitWith(0);
  IdlePause();
  ASSERT_TRUE(WaitForRuns(3));
  EXPECT_TRUE(CompanionLauncher::LastRunClean());
  IdlePause();
  RunFramesUntil([] { return false; }, 10);
  EXPECT_EQ(Runs(), 3);  // a clean run is not restarted
}

// The exit codes are 3, 3, 10, 3. The second 3 continues the streak and logs nothing, the 10 ends
// the streak, and the last 3 starts a new one, so the error count goes from 1 to 2.
TEST_F(CompanionLauncherTest, OneLogLinePerStreakOfFailures) {
  engine::LogCapture log;
  AppState::Settings->OscOutputFormat = 11;
  ExitWith(3);
  CompanionLauncher::Bootstrap();
  ASSERT_TRUE(WaitForRuns(1));
  IdlePause();
  ASSERT_TRUE(WaitForRuns(2));
  EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
  ExitWith(10);
  IdlePause();
  ASSERT_TRUE(WaitForRuns(3));
  ExitWith(3);
  IdlePause();
  ASSERT_TRUE(WaitForRuns(4));
  RunFramesUntil([] { return false; }, 5);
  EXPECT_EQ(log.Count(engine::LogType::Error), 2u);
}

TEST_F(CompanionLauncherTest, AProgramThatCannotStartCountsAsFailed) {
  // No script runs here, so no line is ever written to runs; the test waits for the failed flag
  // instead of a run count.
  CompanionLauncher::ProgramPathOverride = (folder / "missing").string();
  CompanionLauncher::Bootstrap();
  ASSERT_TRUE(RunFramesUntil([] { return CompanionLauncher::LastRunFailed(); }, 200));
  EXPECT_FALSE(CompanionLauncher::LastRunClean());
}

TEST_F(CompanionLauncherTest, NoLauncherOnTheLinuxPlayer) {
  CompanionLauncher::SetPlatformForTests(std::nullopt);
  // Set beforehand so that the false expected below shows the flag was cleared and not merely left
  // at its default.
  CompanionLauncher::SetLastRunFailed(true);
  CompanionLauncher::Bootstrap();
  RunFramesUntil([] { return false; }, 5);
  EXPECT_EQ(engine::Object::FindObjectOfType<CompanionLauncher>(), nullptr);
  EXPECT_FALSE(CompanionLauncher::LastRunClean());
  EXPECT_FALSE(CompanionLauncher::LastRunFailed());
  EXPECT_EQ(CompanionLauncher::StatusMessage(), std::nullopt);
}

}  // namespace
}  // namespace appweave
