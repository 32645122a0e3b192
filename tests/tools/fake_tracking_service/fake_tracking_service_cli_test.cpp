// The fake tracking service's command line from outside: --help tells the streams, the options and
// their defaults; a bad argument is named, with exit status 2, before anything is bound.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/clipwright/pipeline/program_runner.h"

namespace appweave::fake_service {
namespace {

using clipwright::test_support::ProgramResult;
using clipwright::test_support::TempDir;

TEST(FakeTrackingServiceProgram, HelpTellsStreamsOptionsAndDefaults) {
  clipwright::test_support::expect_help_lists(
      FAKE_TRACKING_SERVICE_EXE,
      {"ObjsFrame", "CameraImageFrame", "PointCloudFrame", "raw motion", "--bind ADDRESS",
       "(default 127.0.0.1", "--objs-port N", "(default 5570)", "--image-port N", "(default 5571)",
       "--cloud-port N", "(default 5572)", "--rate HZ", "(default 60)", "--objects N",
       "(default 2)", "--frames N", "(default 0)", "--image-every N", "(default 6)",
       "--cloud-every N", "--replay STORE", "--loop"});
}

TEST(FakeTrackingServiceProgram, BadArgumentsAreNamed) {
  TempDir dir;
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--rate", "abc"}, "fake_tracking_service: bad value for --rate: 'abc'"},
      {{"--rate", "0"}, "fake_tracking_service: bad value for --rate: '0'"},
      {{"--objs-port", "70000"}, "fake_tracking_service: bad value for --objs-port: '70000'"},
      {{"--frames", "-1"}, "fake_tracking_service: bad value for --frames: '-1'"},
      {{"--bind"}, "fake_tracking_service: --bind needs a value"},
      {{"--bogus"}, "fake_tracking_service: unknown argument '--bogus'"},
  };
  for (const auto& c : cases) {
    const ProgramResult r = clipwright::test_support::run_program(FAKE_TRACKING_SERVICE_EXE, c.args, dir.path());
    EXPECT_EQ(r.exit_code, 2) << c.message;
    EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
    EXPECT_NE(r.err.find("usage: fake_tracking_service"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace appweave::fake_service
