/*
 * Checks how a command line becomes a CliOptions value and how an output path splits into a stem
 * and a parent folder. Each test walks a table of inputs and expected results. The first goes
 * through parse(), which supplies the program name that the parser expects in front of the
 * arguments.
 */
#include "clipwright/pipeline/cli_options.h"

#include <gtest/gtest.h>

#include "clipwright/pipeline/path_utils.h"

namespace clipwright {
namespace {

// Takes args by value, so inserting the program name leaves the caller's table row untouched.
// Standard error is captured and dropped to keep the test output short. The capture has to be
// ended before returning, or the next one would fail.
int parse(std::vector<const char*> args, CliOptions& options) {
  args.insert(args.begin(), "clipwright");
  RunLog log(nullptr);
  ::testing::internal::CaptureStderr();
  const int rc = parse_cli_options(static_cast<int>(args.size()), args.data(), log, options);
  ::testing::internal::GetCapturedStderr();
  return rc;
}

// Without --packets, "--obj 5 a b" gives three positionals, of which the first two become input
// and output. A repeated option keeps its last value: 4294967295, then 3, ends as 3.
TEST(CliOptions, AcceptedCommandLines) {
  struct Case {
    std::vector<const char*> args;
    const char* in;
    const char* out;
    int positional;
    bool packets;
    bool obj_given;
    uint32_t obj;
    const char* log;
    bool no_log;
    int32_t source;
  };
  const Case cases[] = {
      {{"a", "b"}, "a", "b", 2, false, false, 0, "", false, 0},
      // In TQRX mode --obj is an unknown option, so 5 becomes the input.
      {{"--obj", "5", "a", "b"}, "5", "a", 3, false, false, 0, "", false, 0},
      {{"in", "out", "--packets", "--obj", "007"}, "in", "out", 2, true, true, 7, "", false, 0},
      {{"--packets", "i", "o", "--obj", "4294967295", "--obj", "3"}, "i", "o", 2, true, true, 3,
       "", false, 0},
      {{"--packets", "i", "o", "--no-log", "--log", "x.log", "--log", "y.log"}, "i", "o", 2, true,
       false, 0, "y.log", true, 0},
      {{"i", "o", "--hand-wrist-source", "body-model", "--whatever"}, "i", "o", 2, false, false, 0,
       "", false, 1},
      // Option values are taken unchanged, also when they begin with two hyphens.
      {{"i", "o", "--log", "--packets"}, "i", "o", 2, true, false, 0, "--packets", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    CliOptions o;
    ASSERT_EQ(parse(c.args, o), 0);
    EXPECT_EQ(o.in_path, c.in);
    EXPECT_EQ(o.out_path, c.out);
    EXPECT_EQ(o.positional_count, c.positional);
    EXPECT_EQ(o.packets, c.packets);
    EXPECT_EQ(o.obj_given, c.obj_given);
    EXPECT_EQ(o.obj_id, c.obj);
    EXPECT_EQ(o.log_path, c.log);
    EXPECT_EQ(o.no_log, c.no_log);
    EXPECT_EQ(o.replay.hand_wrist_source, c.source);
  }
}

TEST(CliOptions, OutputStemAndParentDir) {
  struct Case {
    const char* out;
    const char* stem;
    const char* parent;
  };
  // The full ".packets.bin" ending is removed if present, otherwise the last extension. A dot in a
  // folder name is no extension, so "a.b/take" stays whole, with either kind of slash.
  const Case cases[] = {
      {"/d/post_motion.packets.bin", "/d/post_motion", "/d/"},
      {"x.packets.bin", "x", ""},
      {".packets.bin", "", ""},  // names no file: the caller refuses the empty stem
      {"d/.packets.bin", "d/", "d/"},
      {"take.bin", "take", ""},
      {"a.b/take", "a.b/take", "a.b/"},
      {"a\\b.c\\take", "a\\b.c\\take", "a\\b.c\\"},
      {"dir/", "dir/", "dir/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(packets_output_stem(c.out), c.stem) << c.out;
    EXPECT_EQ(parent_dir(c.out), c.parent) << c.out;
  }
}

}  // namespace
}  // namespace clipwright
