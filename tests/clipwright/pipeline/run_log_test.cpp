/*
 * Checks how log lines are formatted, where messages go, how long ones are cut and what a fatal
 * signal leaves behind. Info lines reach only the file, and warnings reach the file and the
 * console. Text from report_error goes to standard error and, while the hook is installed, to the
 * file under the current stage. The file has to be open before anything is recorded, and close
 * writes the exit line and removes the hook.
 */
#include "clipwright/pipeline/run_log.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "take_fixture.h"

namespace clipwright {
namespace {

using test_support::TempDir;

TEST(RunLog, LineFormat) {
  struct Case {
    int64_t ms;
    int32_t level;
    const char* expected;
  };
  // The cases cover padding as well as time: 45 ms prints as .045, INFO and WARN are padded to
  // five characters, and an unknown level prints five question marks, so the columns stay aligned.
  // 1000 * 86400 + 7 is one day and 7 ms.
  const Case cases[] = {
      {1767608430045, kLogInfo, "2026-01-05T10:20:30.045Z INFO  [cli] hello"},
      {7, kLogWarn, "1970-01-01T00:00:00.007Z WARN  [cli] hello"},
      {1000 * 86400 + 7, kLogError, "1970-01-02T00:00:00.007Z ERROR [cli] hello"},
      {0, kLogFatal, "1970-01-01T00:00:00.000Z FATAL [cli] hello"},
      {0, 9, "1970-01-01T00:00:00.000Z ????? [cli] hello"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RunLog::format_line(c.ms, c.level, "cli", "hello"), c.expected);
}

TEST(RunLog, RoutesMessagesToConsoleAndFile) {
  TempDir dir;
  const std::string console_path = dir.file("console.txt");
  std::FILE* console = std::fopen(console_path.c_str(), "wb");
  ASSERT_NE(console, nullptr);
  {
    // The clock is fixed at 1000 ms, so each line gets the stamp 00:00:01.000Z and the file can be
    // compared as text.
    RunLog log(console, [] { return int64_t{1000}; });
    log.info("cli", "quiet %d", 1);  // no file yet: nothing anywhere
    ASSERT_TRUE(log.open_file(dir.file("run.log")));
    log.install_error_hook();
    log.info("packets", "info %d", 2);
    log.warn("recorder", "warn %s", "x");
    log.set_stage("splice");
    ::testing::internal::CaptureStderr();
    // Standard error gets both newlines unchanged, while the file line expected below ends in just
    // one.
    report_error("[clipwright] bad %d\n\n", 3);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[clipwright] bad 3\n\n");
    // A null stage brings back the default "cli", as the "again" line shows.
    log.set_stage(nullptr);
    ::testing::internal::CaptureStderr();
    report_error("[clipwright] again\n");
    ::testing::internal::GetCapturedStderr();
    log.close(1);
    log.close(0);  // once only
    ::testing::internal::CaptureStderr();
    report_error("[clipwright] after close\n");  // hook removed: standard error only
    ::testing::internal::GetCapturedStderr();
  }
  // Closing flushes the buffered text, without which the read below could miss it. It comes after
  // the inner block because the log uses this handle until then.
  std::fclose(console);
  EXPECT_EQ(test_support::read_text(console_path), "warn x\n");
  const std::string text = test_support::read_text(dir.file("run.log"));
  const std::string stamp = "1970-01-01T00:00:01.000Z ";
  // The comparison stops before "exit code=", so the elapsed figure is not pinned.
  EXPECT_EQ(text.substr(0, text.find("exit code=")),
            stamp + "INFO  [packets] info 2\n" + stamp + "WARN  [recorder] warn x\n" + stamp +
                "ERROR [splice] [clipwright] bad 3\n" + stamp + "ERROR [cli] [clipwright] again\n" +
                stamp + "INFO  [cli] ");
  EXPECT_NE(text.find("exit code=1 elapsed="), std::string::npos);
  EXPECT_EQ(text.find("exit code=0"), std::string::npos);
  EXPECT_EQ(text.find("after close"), std::string::npos);
}

TEST(RunLog, LongMessagesAreCutAndUnopenableFileOnlyWarns) {
  TempDir dir;
  RunLog log(nullptr);
  ASSERT_TRUE(log.open_file(dir.file("run.log")));
  log.install_error_hook();
  const std::string long_text(5000, 'x');
  ::testing::internal::CaptureStderr();
  // The text is 13 bytes of prefix, 5000 of x and a newline, 5014 in all. Cutting it to 4095 loses
  // the newline, which is then put back, giving 4096.
  report_error("[clipwright] %s\n", long_text.c_str());
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.size(), 4096u);  // 4095 bytes and the restored newline
  EXPECT_EQ(err.back(), '\n');
  log.close(0);

  RunLog other(stderr);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(other.open_file(dir.file("no/such/dir/run.log")));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("cannot open run log"),
            std::string::npos);
}

TEST(RunLog, FatalSignalIsRecordedAndEndsTheProcess) {
  TempDir dir;
  const std::string path = dir.file("run.log");
  // The signal ends the process that raises it, so it is raised in a child and the test process
  // reads the outcome.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    RunLog log(nullptr);
    log.open_file(path);
    log.install_signal_handlers();
    // Keeps whatever the dying child prints out of the test output.
    std::freopen("/dev/null", "w", stderr);
    std::raise(SIGSEGV);
    // Reached only if the signal did not end the child; the exit is then a normal one and the
    // WIFSIGNALED check fails. _exit also skips the exit handlers inherited from the test process.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  // The line has no time stamp, unlike those from format_line, and it is the whole file, so
  // opening the log writes nothing by itself.
  EXPECT_EQ(test_support::read_text(path),
            "FATAL [cli] signal 11 caught; see the last INFO line for the stage\n");
}

}  // namespace
}  // namespace clipwright
