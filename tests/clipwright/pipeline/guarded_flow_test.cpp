#include "clipwright/pipeline/guarded_flow.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "clipwright/pipeline/run_log.h"
#include "take_fixture.h"

namespace clipwright {
namespace {

using test_support::TempDir;

// An exception escaping a flow (after it already wrote part of its repair log) ends the run as an
// ordinary failure: one "[clipwright] " message on standard error, an ERROR line under the stage
// that was running, the exit-code line for 1 when the log is closed, and no repair log.
TEST(GuardedFlow, EscapingExceptionsBecomeAReportedFailure) {
  struct Case {
    const char* name;
    std::function<void()> raise;
    const char* message;
  };
  const Case cases[] = {
      {"allocation failure", [] { throw std::bad_alloc(); }, "[clipwright] std::bad_alloc"},
      {"filter range error",
       [] { throw std::range_error("alpha should be in (0.0., 1.0] and its current value is 0"); },
       "[clipwright] alpha should be in (0.0., 1.0] and its current value is 0"},
      {"not a std::exception", [] { throw 7; }, "[clipwright] unexpected error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string repair = dir.file("take.repair.json");
    RunLog log(nullptr);
    ASSERT_TRUE(log.open_file(dir.file("run.log")));
    log.install_error_hook();
    log.set_stage("replay");
    ::testing::internal::CaptureStderr();
    const int rc = run_guarded_flow(
        [&] {
          test_support::write_file(repair, {'{'});
          c.raise();
          return 0;
        },
        repair, dir.file("in.bin"));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(err, std::string(c.message) + "\n");
    EXPECT_FALSE(test_support::file_exists(repair));
    log.set_stage("cli");
    log.close(1);
    const std::string text = test_support::read_text(dir.file("run.log"));
    EXPECT_NE(text.find(std::string(" ERROR [replay] ") + c.message + "\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("INFO  [cli] exit code=1 elapsed="), std::string::npos) << text;
  }
}

TEST(GuardedFlow, ResultsPassThroughAndTheInputIsNeverRemoved) {
  TempDir dir;
  const std::string repair = dir.file("take.repair.json");
  test_support::write_file(repair, {'{', '}'});
  EXPECT_EQ(run_guarded_flow([] { return 0; }, repair, dir.file("in.bin")), 0);
  EXPECT_EQ(run_guarded_flow([] { return -1; }, repair, dir.file("in.bin")), -1);
  // A flow's own failure is reported by the flow; the guard leaves the files alone.
  EXPECT_TRUE(test_support::file_exists(repair));

  // A repair-log path that is the input itself (or none at all) is not removed.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run_guarded_flow([]() -> int { throw std::runtime_error("x"); }, repair, repair), -1);
  EXPECT_EQ(run_guarded_flow([]() -> int { throw std::runtime_error("y"); }, "", repair), -1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[clipwright] x\n[clipwright] y\n");
  EXPECT_TRUE(test_support::file_exists(repair));
}

}  // namespace
}  // namespace clipwright
