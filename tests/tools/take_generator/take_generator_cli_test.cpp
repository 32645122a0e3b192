// The take generator's command line from outside: --help lists the options with their defaults,
// a length is taken and refused in the unit it was given in, and every refusal names the argument.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/clipwright/pipeline/program_runner.h"

namespace clipwright::synth {
namespace {

using clipwright::test_support::ProgramResult;
using clipwright::test_support::TempDir;

TEST(TakeGeneratorProgram, HelpListsTheOptionsWithTheirDefaults) {
  // The two ways to give a length agree at 20 frames a second: 30 s is 600 frames, and the limits
  // of 5 s and 3600 s are 100 and 72000 frames.
  clipwright::test_support::expect_help_lists(
      TAKE_GENERATOR_EXE,
      {"--out DIR", "--frames N", "(default 600; 100 to 72000)", "--duration SECONDS",
       "(default 30; 5 to 3600)", "--seed N", "(default 1)", "--gait walk|march", "(default walk)",
       "--spin", "--tqrx", "--first-fid N", "(default 1000)", "--gap N", "(default 30)",
       "--slide METRES", "(default 0.04; below 0.2)"});
}

TEST(TakeGeneratorProgram, RefusalsNameTheArgumentInItsOwnUnit) {
  TempDir dir;
  const std::string out = dir.file("take");
  // The values sit on both sides of the limits: 1 s would be 20 frames and 3600.5 s would be
  // 72010, yet the message speaks of seconds because the length was given so. From 4294967290 only
  // six frame ids are left up to 4294967295, far fewer than the default 600 frames need.
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--duration", "1"}, "take_generator: --duration 1: a take lasts 5 to 3600 seconds\n"},
      {{"--duration", "3600.5"}, "take_generator: --duration 3600.5: a take lasts 5 to 3600 seconds\n"},
      {{"--frames", "10"}, "take_generator: --frames 10: a take has 100 to 72000 frames\n"},
      {{"--duration", "ten"}, "take_generator: bad value for --duration: 'ten'\n"},
      {{"--gait", "run"}, "take_generator: bad value for --gait: 'run'\n"},
      {{"--seed"}, "take_generator: --seed needs a value\n"},
      {{"--first-fid", "4294967290"}, "take_generator: --first-fid: frame ids would pass 4294967295\n"},
      {{"--slide", "0.5"}, "take_generator: --slide: slide must lie in [0, 0.2) metres\n"},
      {{"--bogus"}, "take_generator: unknown argument '--bogus'\n"},
  };
  for (const auto& c : cases) {
    // --out is given in every case, since leaving it out is a refusal of its own, checked after
    // the loop, and could hide the one meant here.
    std::vector<std::string> args = {"--out", out};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramResult r = clipwright::test_support::run_program(TAKE_GENERATOR_EXE, args, dir.path());
    EXPECT_EQ(r.exit_code, 1) << c.message;
    // rfind from position 0 can match only at the start, so the message must come first, while
    // more text may follow its line.
    EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
  }
  const ProgramResult none = clipwright::test_support::run_program(TAKE_GENERATOR_EXE, {}, dir.path());
  EXPECT_EQ(none.exit_code, 1);
  EXPECT_EQ(none.err.rfind("take_generator: --out <dir> is required\n", 0), 0u) << none.err;
}

TEST(TakeGeneratorProgram, DurationIsSecondsOfTwentyFrameIds) {
  TempDir dir;
  const ProgramResult r = clipwright::test_support::run_program(
      TAKE_GENERATOR_EXE, {"--out", dir.file("a"), "--duration", "6"}, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const ProgramResult f = clipwright::test_support::run_program(
      TAKE_GENERATOR_EXE, {"--out", dir.file("b"), "--frames", "120"}, dir.path());
  ASSERT_EQ(f.exit_code, 0) << f.err;
  // 6 s at 20 frames a second is 120 frames, and both runs keep the default seed, so the packets
  // must match byte for byte, whatever the folder or the time of the run.
  EXPECT_EQ(clipwright::test_support::read_file(dir.file("a/ObjsFrame.packets.bin")),
            clipwright::test_support::read_file(dir.file("b/ObjsFrame.packets.bin")));
  // Equal packets alone would also come from two runs that both ignored their length; the count in
  // the summary rules that out, as the default is 600.
  EXPECT_NE(clipwright::test_support::read_text(dir.file("a/take_summary.json")).find("\"frames\": 120"),
            std::string::npos);
}

}  // namespace
}  // namespace clipwright::synth
