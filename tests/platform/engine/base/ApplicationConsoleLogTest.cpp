/*
 * Starts the console log over files left by two earlier runs and reads both back from disk. The
 * last run's log replaces the older one under the previous name, and new entries go to a fresh
 * file.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/engine/base/Application.h"
#include "platform/engine/base/Debug.h"
#include "tests/platform/engine/base/TempFolder.h"

namespace engine {
namespace {

std::string ReadText(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// One test: the log file is started once per process.
TEST(ApplicationConsoleLogTest, ThePreviousRunsLogIsKeptBesideAFreshPrivateOne) {
  test_support::TempFolder folder;
  const std::string data = Application::persistentDataPath();
  EXPECT_EQ(Application::consoleLogPath(), data + "/Player.log");
  EXPECT_EQ(Application::previousConsoleLogPath(), data + "/Player-prev.log");
  { std::ofstream(data + "/Player-prev.log") << "the run before last\n"; }
  { std::ofstream(data + "/Player.log") << "last run\n"; }

  // Both old files must exist before this call, since the move happens here.
  ASSERT_TRUE(Application::StartConsoleLog());
  Debug::LogWarning("tone check");
  Debug::Log("second line");

  EXPECT_EQ(ReadText(Application::previousConsoleLogPath()), "last run\n");
  // Comparing the whole text shows that nothing of the last run remains and that entries can be
  // read while the log is still in use.
  EXPECT_EQ(ReadText(Application::consoleLogPath()), "[Warning] tone check\n[Log] second line\n");
  struct stat info {};
  ASSERT_EQ(::stat(Application::consoleLogPath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_TRUE(Application::StartConsoleLog());  // once only: the file is not rotated again
  // A second rotation would have put the two new lines here.
  EXPECT_EQ(ReadText(Application::previousConsoleLogPath()), "last run\n");
}

}  // namespace
}  // namespace engine
