// Ctrl-C or a kill while the output store is being written: the run ends like a failed one, with
// no file under the output's final name, no temporary left behind, the run log's ERROR and
// exit-code lines, and exit status 1. The program's test hook CLIPWRIGHT_TEST_WRITE_DELAY_MS slows
// each written block down, so that the signal reliably lands while the store is being written.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "program_runner.h"
#include "take_fixture.h"

#if defined(CLIPWRIGHT_EXE) && defined(TAKE_GENERATOR_EXE)

namespace clipwright {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

// Names of the files in dir that start with prefix and end with ".part".
std::vector<std::string> part_files(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0 && name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0)
      found.push_back(name);
  }
  return found;
}

std::string last_line(const std::string& text) {
  const size_t end = text.size() > 0 && text.back() == '\n' ? text.size() - 1 : text.size();
  const size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
}

TEST(ClipwrightProgram, InterruptWhileWritingTheStoreLeavesNoOutputUnderItsName) {
  TempDir dir;
  const std::string take = test_support::generate_take(dir, {"--frames", "600", "--seed", "2"});
  ASSERT_FALSE(take.empty());

  for (const int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    const std::string out = dir.file("out" + std::to_string(sig));
    fs::create_directories(out);
    const std::string store = out + "/post_motion.packets.bin";
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::setenv("CLIPWRIGHT_TEST_WRITE_DELAY_MS", "40", 1);
      if (!std::freopen((out + "/stdout").c_str(), "w", stdout) ||
          !std::freopen((out + "/stderr").c_str(), "w", stderr))
        ::_exit(126);
      ::execl(CLIPWRIGHT_EXE, CLIPWRIGHT_EXE, "--packets", (take + "/ObjsFrame.packets.bin").c_str(),
              store.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Wait until the store is being written under its temporary name, then interrupt.
    bool writing = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!writing && std::chrono::steady_clock::now() < deadline) {
      writing = !part_files(out, "post_motion.packets.bin.").empty();
      if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(pid, sig);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(writing) << "the store was never seen being written";

    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_FALSE(test_support::file_exists(store));
    EXPECT_TRUE(part_files(out, "").empty()) << "a temporary was left behind";
    EXPECT_FALSE(test_support::file_exists(out + "/post_motion.repair.json"));
    const std::string message = "[clipwright] interrupted by signal " + std::to_string(sig);
    EXPECT_TRUE(test_support::read_text(out + "/stdout").empty());
    EXPECT_NE(test_support::read_text(out + "/stderr").find(message + "\n"), std::string::npos);
    const std::string log = test_support::read_text(out + "/post_motion.log");
    EXPECT_NE(log.find(" ERROR [output] " + message + "\n"), std::string::npos) << log;
    EXPECT_NE(last_line(log).find(" INFO  [cli] exit code=1 elapsed="), std::string::npos) << log;
  }
}

}  // namespace
}  // namespace clipwright

#endif  // CLIPWRIGHT_EXE && TAKE_GENERATOR_EXE
