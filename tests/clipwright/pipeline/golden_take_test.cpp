// A small golden take: six seconds from the take generator (a frame-id gap, a lost hand, planted
// contacts, a forearm spin) post-processed in both modes, every output file compared by its
// 64-bit FNV-1a hash with the outputs of the implementation that held the whole store in memory.
// The outputs must never change without a reason: a differing hash is a changed result.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "program_runner.h"
#include "take_fixture.h"

#if defined(CLIPWRIGHT_EXE) && defined(TAKE_GENERATOR_EXE)

namespace clipwright {
namespace {

using test_support::ProgramResult;
using test_support::TempDir;

uint64_t fnv1a64(const test_support::Bytes& bytes) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (uint8_t b : bytes) {
    h ^= b;
    h *= 0x100000001b3ull;
  }
  return h;
}

struct GoldenFile {
  const char* name;  // relative to the run's folder
  uint64_t hash;
};

TEST(GoldenTake, OutputsKeepTheirBytes) {
  TempDir dir;
  const std::string take =
      test_support::generate_take(dir, {"--frames", "120", "--spin", "--seed", "3"});
  ASSERT_FALSE(take.empty());
  // The generator is pinned too, so that a change of the input is told apart from one of the
  // outputs.
  ASSERT_EQ(fnv1a64(test_support::read_file(take + "/ObjsFrame.packets.bin")),
            0xb09b66e12b670471ull)
      << "the take generator's output changed";

  const std::string store = take + "/ObjsFrame.packets.bin";
  struct Run {
    const char* folder;
    std::vector<std::string> args;
    std::vector<GoldenFile> files;
  };
  const std::vector<Run> runs = {
      {"a",
       {"--packets", store, dir.file("a/post_motion.packets.bin")},
       {{"post_motion.packets.bin", 0xb79c5d0cf06b8ffaull},
        {"raw_motion.f32", 0x55ea532e8cb215fdull},
        {"raw_motion.fids", 0x4c88dfc517d587a5ull},
        {"post_motion.f32", 0xcfa10fb49514931bull},
        {"post_motion.fids", 0x518ee47b5938eda1ull},
        {"post_motion.repair.json", 0xfb43bba67a57212bull}}},
      {"b",
       {"--packets", store, dir.file("b/post_motion.packets.bin"), "--hand-wrist-source",
        "body-model", "--no-tqrx"},
       {{"post_motion.packets.bin", 0x96d5e692d719fd89ull},
        {"post_motion.repair.json", 0xe7077a77b9a8556bull}}},
      // TQRX mode on the raw dump of the first run gives the same post stream.
      {"c",
       {dir.file("a/raw_motion"), dir.file("c/post")},
       {{"post.f32", 0xcfa10fb49514931bull},
        {"post.fids", 0x518ee47b5938eda1ull},
        {"post.repair.json", 0xfb257a8fc70cf8cdull}}},
  };
  for (const Run& run : runs) {
    std::filesystem::create_directories(dir.file(run.folder));
    const ProgramResult r = test_support::run_program(CLIPWRIGHT_EXE, run.args, dir.path());
    ASSERT_EQ(r.exit_code, 0) << run.folder << ": " << r.err;
    for (const GoldenFile& f : run.files) {
      const std::string path = dir.file(std::string(run.folder) + "/" + f.name);
      ASSERT_TRUE(test_support::file_exists(path)) << path;
      EXPECT_EQ(fnv1a64(test_support::read_file(path)), f.hash) << run.folder << "/" << f.name;
    }
  }
}

}  // namespace
}  // namespace clipwright

#endif  // CLIPWRIGHT_EXE && TAKE_GENERATOR_EXE
