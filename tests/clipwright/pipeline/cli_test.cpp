// The clipwright program tested from outside: exit status, standard output and error, and the
// files it writes, read back with the test's own readers.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "clipwright/pipeline/objs_frame_view.h"
#include "program_runner.h"
#include "take_fixture.h"
#include "tests/support/SanitizerBuild.h"

#ifdef CLIPWRIGHT_EXE

namespace clipwright {
namespace {

using test_support::Bytes;
using test_support::EntrySpec;
using test_support::ProgramResult;
using test_support::TempDir;

// The build hands over the program's path as a macro. Where it is not defined, the tests below are
// compiled out.
const std::string kExe = CLIPWRIGHT_EXE;

// What write_take put into a take, counted while writing, so that tests can compare the program's
// report with it instead of with fixed numbers. The default take gives 138 messages, 45 frames, 90
// dup, 2 empty and 2 zero_calibration.
struct Planted {
  size_t messages = 0;
  int frames = 0;          // distinct frame ids with raw motion
  int dup = 0;             // extra sub-frames
  int empty = 0;           // obj 1 entries without raw motion
  int zero_calibration = 0;
};

// A small take: obj 1 carries raw motion in three sub-frames per frame id, with a frame-id gap,
// two leading rows of zero calibration, a few waiting entries without raw motion, hands present in
// part of the take, and obj 2 with live motion only.
Planted write_take(const std::string& path, bool two_candidates = false, bool all_zero = false) {
  Planted p;
  std::vector<Bytes> records;
  // Two messages whose obj 1 entry has neither motion nor raw motion. They must show up as "empty"
  // in the report and add no rows.
  for (uint32_t fid = 96; fid < 98; ++fid) {
    records.push_back(test_support::encode_frame(fid, 0, {EntrySpec{1, false, std::nullopt, std::nullopt}}));
    ++p.empty;
  }
  // 30 ids (100 to 129) and 15 more (140 to 154) make 45 rows, with ten ids missing between the
  // two runs.
  std::vector<uint32_t> fids;
  for (uint32_t f = 100; f < 130; ++f) fids.push_back(f);
  for (uint32_t f = 140; f < 155; ++f) fids.push_back(f);
  for (size_t i = 0; i < fids.size(); ++i) {
    const uint32_t fid = fids[i];
    // The row index decides this, not the frame id, so ids 100 and 101 get zero calibration. With
    // all_zero set, no row is calibrated and the take has nothing to play.
    const bool calibrated = !all_zero && i >= 2;
    if (!calibrated) ++p.zero_calibration;
    const Bytes raw = test_support::float_bytes(test_support::make_raw_row(fid, calibrated, i % 4 != 0));
    // The three sub-frames repeat the same raw bytes. One of them yields the row for this id and
    // the other two count as duplicates, hence dup += 2 and 90 in total for 45 ids.
    for (uint32_t sub = 0; sub < 3; ++sub) {
      // 3956 bytes are one motion row of 989 floats. The two objects get different fill bytes, so
      // a splice into the wrong entry would change bytes that the comparison expects to stay the
      // same.
      std::vector<EntrySpec> entries = {EntrySpec{1, true, Bytes(3956, 0xCC), raw},
                                        EntrySpec{2, true, Bytes(3956, 0xDD), std::nullopt}};
      // Raw motion on obj 2 as well makes the choice of object ambiguous, which the program must
      // refuse unless --obj settles it.
      if (two_candidates) entries[1].raw_motion = raw;
      records.push_back(test_support::encode_frame(fid, sub, entries));
    }
    ++p.frames;
    p.dup += 2;
  }
  // Its frame id 0 comes after 154, yet the report is expected to show out_of_order as 0: a
  // message without entries has no row to put in order. It still counts as a message.
  records.push_back(test_support::encode_frame(0, 0, {}));  // a message without entries
  p.messages = records.size();
  test_support::write_file(path, test_support::store_bytes(records));
  return p;
}

// Reads a TQRX pair with the test's own reader: fids and rows.
std::vector<uint32_t> read_fids(const std::string& stem) {
  // The ids start after an 8-byte header and are little-endian 32-bit values. The top byte is
  // widened to uint32_t before the shift, because shifting a promoted int by 24 could reach the
  // sign bit for ids of 2147483648 and above.
  const Bytes b = test_support::read_file(stem + ".fids");
  std::vector<uint32_t> out;
  for (size_t k = 8; k + 4 <= b.size(); k += 4)
    out.push_back(static_cast<uint32_t>(b[k]) | b[k + 1] << 8 | b[k + 2] << 16 |
                  static_cast<uint32_t>(b[k + 3]) << 24);
  return out;
}

// A store is a 32-bit record count followed by records, each a 32-bit length and that many bytes.
// On a short or damaged file this returns the records read so far and reports no error, so callers
// compare the record counts before they index.
std::vector<Bytes> read_store(const std::string& path) {
  const Bytes b = test_support::read_file(path);
  std::vector<Bytes> records;
  auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(b[at]) | b[at + 1] << 8 | b[at + 2] << 16 |
           static_cast<uint32_t>(b[at + 3]) << 24;
  };
  if (b.size() < 4) return records;
  const uint32_t count = u32(0);
  size_t at = 4;
  for (uint32_t i = 0; i < count && at + 4 <= b.size(); ++i) {
    const uint32_t len = u32(at);
    at += 4;
    // The loop condition leaves at no greater than b.size() after the length is read, so the
    // subtraction cannot wrap. Comparing this way also avoids adding a large len to at.
    if (len > b.size() - at) break;
    records.emplace_back(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + len));
    at += len;
  }
  return records;
}

TEST(ClipwrightProgram, UsageAndOptionErrors) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // The obj id rows cover the edges of a plain decimal uint32: 4294967296 is one above the largest
  // value, and signs, trailing letters and a hex prefix are refused rather than partly read. An
  // option at the end of the line has no value to take.
  const Case cases[] = {
      {{}, "usage: "},
      {{"only-one"}, "usage: "},
      {{"--packets", "a.bin"}, "usage: "},
      {{"--packets", "a", "b", "--obj", "4294967296"}, "[clipwright] --obj: bad obj id '4294967296'"},
      {{"--packets", "a", "b", "--obj", "-1"}, "bad obj id '-1'"},
      {{"--packets", "a", "b", "--obj", "+5"}, "bad obj id '+5'"},
      {{"--packets", "a", "b", "--obj", "12abc"}, "bad obj id '12abc'"},
      {{"--packets", "a", "b", "--obj", "0x10"}, "bad obj id '0x10'"},
      {{"--packets", "a", "b", "--obj", ""}, "bad obj id ''"},
      {{"--packets", "a", "b", "--obj"}, "[clipwright] --obj needs an obj id"},
      {{"a", "b", "--hand-wrist-source", "Body-Model"},
       "[clipwright] --hand-wrist-source: unknown value 'Body-Model' (expected hand-model|body-model)"},
      {{"a", "b", "--hand-wrist-source"}, "--hand-wrist-source needs hand-model|body-model"},
      {{"a", "b", "--log"}, "[clipwright] --log needs a file path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.back());
    // The temporary folder is also the working directory, so a file created under a relative path
    // would land there and be caught by the emptiness check after the loop.
    const ProgramResult r = test_support::run_program(kExe, c.args, dir.path(), dir.path());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // Nothing was created: no run log, no outputs.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// Gives each test its own temporary folder holding a fresh default take and an empty "out" folder.
// The counts in planted_ belong to that take, so a test that rewrites the input must replace them
// too.
class PacketsRun : public ::testing::Test {
 protected:
  void SetUp() override {
    planted_ = write_take(dir_.file("ObjsFrame.packets.bin"));
    std::filesystem::create_directory(dir_.file("out"));
  }
  // The output store is always named post_motion.packets.bin inside out_dir, so the repair log and
  // run log are found under the post_motion stem. Extra options go after the two paths.
  ProgramResult run(const std::string& out_dir, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--packets", dir_.file("ObjsFrame.packets.bin"),
                                     out_dir + "/post_motion.packets.bin"};
    args.insert(args.end(), extra.begin(), extra.end());
    return test_support::run_program(kExe, args, dir_.path());
  }
  TempDir dir_;
  Planted planted_;
};

// Decodes the input records to find where motion lies, checks those bytes in the output against
// the post dump, then blanks them in both copies and compares the rest of the record. The report
// and the log are checked against the planted counts afterwards.
TEST_F(PacketsRun, SplicesThreeRowsPerFrameAndReportsWhatWasPlanted) {
  const std::string out = dir_.file("out");
  const ProgramResult r = run(out);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Finding the prefix with rfind at position 0 tests only the start of the text. Together with
  // the newline count it requires a single summary line on standard output.
  EXPECT_EQ(r.out.rfind("[clipwright] ", 0), 0u);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);

  // Same records and lengths; only the motion bytes of obj 1's flagged entries may differ.
  const std::vector<Bytes> in = read_store(dir_.file("ObjsFrame.packets.bin"));
  const std::vector<Bytes> got = read_store(out + "/post_motion.packets.bin");
  ASSERT_EQ(got.size(), in.size());
  const std::vector<uint32_t> post_fids = read_fids(out + "/post_motion");
  const Bytes post_f32 = test_support::read_file(out + "/post_motion.f32");
  std::map<uint32_t, size_t> first_row;
  // Walking backwards makes the lowest index the last one stored, so the map ends with the first
  // row of each id. Ids 102, 102, 102 at rows 0 to 2 give 0. The test comes before the decrement,
  // so an empty list ends the loop at once.
  for (size_t j = post_fids.size(); j-- > 0;) first_row[post_fids[j]] = j;
  int spliced_entries = 0;
  for (size_t i = 0; i < in.size(); ++i) {
    ASSERT_EQ(got[i].size(), in[i].size()) << i;
    ObjsFrameView view;
    // The offsets come from the input record but are used on the output copy too, which is why
    // equal record sizes are asserted first.
    ASSERT_EQ(decode_objs_frame(in[i], i, view), 0);
    Bytes a = got[i], b = in[i];
    for (const ObjEntryView& e : view.entries) {
      if (e.obj_id != 1 || !e.flag || !e.has_motion) continue;
      const auto it = first_row.find(view.frame_id);
      // Ids 100 and 101 have no post rows because their calibration is zero. Their motion is not
      // blanked, so the comparison after the loop requires it to be unchanged.
      if (it == first_row.end()) continue;
      // The spliced bytes are exactly post row (first + sub-frame) of the dump.
      const size_t row = it->second + view.sub_frame_index;
      EXPECT_EQ(std::memcmp(a.data() + e.motion_offset, post_f32.data() + 12 + row * 3956, 3956), 0);
      std::fill(a.begin() + static_cast<long>(e.motion_offset),
                a.begin() + static_cast<long>(e.motion_offset + e.motion_length), 0);
      std::fill(b.begin() + static_cast<long>(e.motion_offset),
                b.begin() + static_cast<long>(e.motion_offset + e.motion_length), 0);
      ++spliced_entries;
    }
    EXPECT_EQ(a, b) << "message " << i << " changed outside the spliced motion";
  }
  // 45 frames less 2 without calibration leave 43 played, so 129 entries must have been spliced.
  // Counting them keeps the byte checks above from passing on a run where the loop skipped
  // everything.
  const int played = planted_.frames - planted_.zero_calibration;
  EXPECT_EQ(spliced_entries, 3 * played);

  // Each replayed frame id gives exactly three post rows.
  std::map<uint32_t, int> per_fid;
  for (uint32_t f : post_fids) ++per_fid[f];
  EXPECT_EQ(static_cast<int>(per_fid.size()), played);
  for (const auto& [fid, n] : per_fid) EXPECT_EQ(n, 3) << fid;
  EXPECT_EQ(post_f32.size(), 12 + post_fids.size() * 3956);

  const auto doc = nlohmann::json::parse(test_support::read_text(out + "/post_motion.repair.json"));
  EXPECT_EQ(doc["input_frames"], planted_.frames);
  EXPECT_EQ(doc["skipped_calibration_frames"], planted_.zero_calibration);
  EXPECT_EQ(doc["output_rows"], 3 * played);
  EXPECT_EQ(doc["hand_wrist_source"], "hand-model");
  EXPECT_EQ(doc["packets"]["messages"], planted_.messages);
  EXPECT_EQ(doc["packets"]["obj_id"], 1);
  EXPECT_EQ(doc["packets"]["candidates"], nlohmann::json::array({1}));
  EXPECT_EQ(doc["packets"]["recorder"]["rows"], planted_.frames);
  EXPECT_EQ(doc["packets"]["recorder"]["dup"], planted_.dup);
  EXPECT_EQ(doc["packets"]["recorder"]["empty"], planted_.empty);
  EXPECT_EQ(doc["packets"]["recorder"]["out_of_order"], 0);
  // Three sub-frames for each of the two uncalibrated ids carry motion but have no post row, which
  // makes 6.
  EXPECT_EQ(doc["packets"]["motion_without_row"], 3 * planted_.zero_calibration);
  EXPECT_EQ(doc["packets"]["rows_without_message"], 0);

  const std::string log = test_support::read_text(out + "/post_motion.log");
  // The release and pipeline names are written out here, so a change to either in the program must
  // be made in this string as well.
  EXPECT_NE(log.find("INFO  [cli] clipwright release=1.3.1 pipeline=clipwright/1.1.0-vqz"),
            std::string::npos);
  EXPECT_NE(log.find("[replay] done: " + std::to_string(3 * played) + " rows x 989 floats"),
            std::string::npos);
  EXPECT_NE(log.find("INFO  [cli] exit code=0 elapsed="), std::string::npos);
}

// Runs the same take twice to show that the outputs are repeatable, then feeds the raw dump from
// the first run back in TQRX mode. Both routes must give the same post rows, ids and report. The
// same wrist option is passed to all three runs, since it is recorded in the report.
TEST_F(PacketsRun, TqrxRunOnTheRawDumpReproducesThePostDumpAndRunsRepeat) {
  const std::string out = dir_.file("out");
  ASSERT_EQ(run(out, {"--hand-wrist-source", "body-model"}).exit_code, 0);
  std::filesystem::create_directory(dir_.file("again"));
  ASSERT_EQ(run(dir_.file("again"), {"--hand-wrist-source", "body-model"}).exit_code, 0);
  // The run log is left out of this list because its exit line carries the elapsed time, which can
  // differ between equal runs.
  for (const char* name : {"post_motion.packets.bin", "post_motion.f32", "post_motion.fids",
                           "raw_motion.f32", "raw_motion.fids", "post_motion.repair.json"})
    EXPECT_EQ(test_support::read_file(out + "/" + name), test_support::read_file(dir_.file("again/") + name))
        << name;

  const ProgramResult t = test_support::run_program(
      kExe, {out + "/raw_motion", dir_.file("tq"), "--hand-wrist-source", "body-model"},
      dir_.path());
  ASSERT_EQ(t.exit_code, 0) << t.err;
  EXPECT_EQ(test_support::read_file(dir_.file("tq.f32")), test_support::read_file(out + "/post_motion.f32"));
  EXPECT_EQ(test_support::read_file(dir_.file("tq.fids")), test_support::read_file(out + "/post_motion.fids"));
  const auto tq = nlohmann::json::parse(test_support::read_text(dir_.file("tq.repair.json")));
  auto pk = nlohmann::json::parse(test_support::read_text(out + "/post_motion.repair.json"));
  // These two keys are removed from the packets report alone. The comparison therefore also
  // requires that the TQRX report has neither of them.
  pk.erase("packets");
  pk.erase("input_container");
  EXPECT_EQ(tq, pk);
}

// Where the outputs land: beside the output store, or in the working directory when the output
// path has no folder; --no-tqrx drops the stream dumps, --no-log the default run log.
TEST_F(PacketsRun, OutputFilesFollowTheOutputPathAndSwitches) {
  struct Case {
    const char* name;
    std::vector<std::string> extra;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  // The store and the repair log take their stem from the output path, here "x", while the dumps
  // and the default run log keep fixed names. In the last row --no-log suppresses only the default
  // log, so mine.log is still written.
  const Case cases[] = {
      {"defaults", {},
       {"x.packets.bin", "x.repair.json", "raw_motion.f32", "raw_motion.fids", "post_motion.f32",
        "post_motion.fids", "post_motion.log"},
       {}},
      {"no dumps, no log", {"--no-tqrx", "--no-log"}, {"x.packets.bin", "x.repair.json"},
       {"raw_motion.f32", "post_motion.f32", "post_motion.log"}},
      {"explicit log wins over --no-log", {"--no-log", "--log", "mine.log"},
       {"x.repair.json", "mine.log"}, {"post_motion.log"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The row's index gives each case its own working directory (cwd-0, cwd-1, cwd-2), so files
    // left by one case cannot satisfy or spoil the checks of another.
    const std::string cwd = dir_.file(std::string("cwd-") + std::to_string(&c - cases));
    std::filesystem::create_directory(cwd);
    std::vector<std::string> args = {"--packets", dir_.file("ObjsFrame.packets.bin"),
                                     "x.packets.bin"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const ProgramResult r = test_support::run_program(kExe, args, dir_.path(), cwd);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    for (const std::string& name : c.present) EXPECT_TRUE(test_support::file_exists(cwd + "/" + name)) << name;
    for (const std::string& name : c.absent) EXPECT_FALSE(test_support::file_exists(cwd + "/" + name)) << name;
  }
}

#ifdef TAKE_GENERATOR_EXE
// On a generated take, the repair log reports exactly the counts the generator planted, and the
// selected object's motion fields are the only bytes that change.
TEST(ClipwrightProgram, GeneratedTakeCountsMatchThePlantedOnes) {
  TempDir dir;
  const std::string take = test_support::generate_take(dir, {"--frames", "300", "--seed", "7"});
  ASSERT_FALSE(take.empty());
  const auto planted = nlohmann::json::parse(test_support::read_text(take + "/take_summary.json"));
  const ProgramResult r = test_support::run_program(
      kExe, {"--packets", take + "/ObjsFrame.packets.bin", take + "/post_motion.packets.bin"},
      dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto doc = nlohmann::json::parse(test_support::read_text(take + "/post_motion.repair.json"));
  // The generator's summary and the repair log use the same key names, so one list serves both
  // sides. A renamed key has to change in both.
  for (const char* key : {"input_frames", "skipped_calibration_frames", "output_rows"})
    EXPECT_EQ(doc[key], planted[key]) << key;
  for (const char* key : {"obj_id", "candidates", "recorder", "spliced", "verbatim",
                          "rows_without_message", "motion_without_row"})
    EXPECT_EQ(doc["packets"][key], planted[key]) << key;
  EXPECT_EQ(doc["packets"]["messages"], planted["messages"]);

  const std::vector<Bytes> in = read_store(take + "/ObjsFrame.packets.bin");
  const std::vector<Bytes> out = read_store(take + "/post_motion.packets.bin");
  ASSERT_EQ(out.size(), in.size());
  const uint32_t obj = planted["obj_id"];
  for (size_t i = 0; i < in.size(); ++i) {
    ASSERT_EQ(out[i].size(), in[i].size());
    ObjsFrameView view;
    ASSERT_EQ(decode_objs_frame(in[i], i, view), 0);
    Bytes a = out[i], b = in[i];
    // Blanks the selected object's motion whether or not it was replaced, unlike the fixture test,
    // which blanks spliced entries only. How many entries were spliced or left verbatim is covered
    // by the counts compared above.
    for (const ObjEntryView& e : view.entries)
      if (e.obj_id == obj && e.flag)
        for (uint64_t k = 0; k < e.motion_length; ++k) a[e.motion_offset + k] = b[e.motion_offset + k] = 0;
    ASSERT_EQ(a, b) << "message " << i;
  }
  std::map<uint32_t, int> per_fid;
  for (uint32_t f : read_fids(take + "/post_motion")) ++per_fid[f];
  for (const auto& [fid, n] : per_fid) EXPECT_EQ(n, 3) << fid;
  EXPECT_EQ(static_cast<int>(per_fid.size()) * 3, planted["output_rows"].get<int>());
}

// Frame ids are uint32 end to end, but the solver compares them as signed 32-bit numbers. A take
// that crosses 2147483647 -> 2147483648 in the middle of a segment is played in full, and its post
// rows equal those of the same raw rows with the ids counted from 0 (TQRX mode on the raw dump).
TEST(ClipwrightProgram, TakeCrossingTheSignedFrameIdRangeIsPlayed) {
  TempDir dir;
  // Starting at 2147483600, the id 2147483647 lies 47 steps on, close to the middle of the 100
  // frames.
  const std::string take = test_support::generate_take(
      dir, {"--frames", "100", "--seed", "5", "--gap", "0", "--first-fid", "2147483600"});
  ASSERT_FALSE(take.empty());
  const auto planted = nlohmann::json::parse(test_support::read_text(take + "/take_summary.json"));
  const ProgramResult r = test_support::run_program(
      kExe, {"--packets", take + "/ObjsFrame.packets.bin", take + "/post_motion.packets.bin"},
      dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto doc = nlohmann::json::parse(test_support::read_text(take + "/post_motion.repair.json"));
  EXPECT_EQ(doc["output_rows"], planted["output_rows"]);
  const std::vector<uint32_t> post_fids = read_fids(take + "/post_motion");
  ASSERT_FALSE(post_fids.empty());
  // The first and last post ids must lie on opposite sides of the boundary. Otherwise the take
  // would not have crossed it and the comparison below would prove little.
  EXPECT_LE(post_fids.front(), 2147483647u);
  EXPECT_GE(post_fids.back(), 2147483648u);

  // The raw dump with its ids moved down to start at 0.
  Bytes fids = test_support::read_file(take + "/raw_motion.fids");
  // Eight header bytes and one id are the least needed to read the first id below.
  ASSERT_GE(fids.size(), 12u);
  const uint32_t first = static_cast<uint32_t>(fids[8]) | fids[9] << 8 | fids[10] << 16 |
                         static_cast<uint32_t>(fids[11]) << 24;
  for (size_t k = 8; k + 4 <= fids.size(); k += 4) {
    // Subtracts the first id and writes the result back in little-endian order. With a first id of
    // 2147483600, id 2147483650 becomes 50, stored as 32 00 00 00 in hex. Differences between ids
    // stay the same, so gaps are preserved.
    const uint32_t v = (static_cast<uint32_t>(fids[k]) | fids[k + 1] << 8 | fids[k + 2] << 16 |
                        static_cast<uint32_t>(fids[k + 3]) << 24) - first;
    for (int b = 0; b < 4; ++b) fids[k + static_cast<size_t>(b)] = static_cast<uint8_t>(v >> (8 * b));
  }
  test_support::write_file(dir.file("zero.fids"), fids);
  test_support::write_file(dir.file("zero.f32"), test_support::read_file(take + "/raw_motion.f32"));
  const ProgramResult t = test_support::run_program(kExe, {dir.file("zero"), dir.file("zero_post")},
                                               dir.path());
  ASSERT_EQ(t.exit_code, 0) << t.err;
  // Only the row files are compared, because the ids of the two runs differ by the shift.
  EXPECT_EQ(test_support::read_file(dir.file("zero_post.f32")),
            test_support::read_file(take + "/post_motion.f32"));
}
#endif  // TAKE_GENERATOR_EXE

// An allocation that fails under a memory limit (here: a valid 40 MB record with 32 MB of address
// space) ends the run like any other failure instead of aborting: exit status 1, one message on
// standard error, an ERROR line and the exit-code line in the run log, no repair log.
TEST(ClipwrightProgram, AllocationFailureEndsTheRunCleanly) {
#ifdef STUDIO_TEST_UNDER_ASAN
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit allows";
#else
  TempDir dir;
  // The length prefix matches the 41943040 bytes that follow, so the store's framing is valid and
  // the run fails on memory, not on a format check.
  test_support::write_file(dir.file("big.bin"), test_support::store_bytes({Bytes(40u << 20, 0)}));
  std::filesystem::create_directory(dir.file("out"));
  const std::string repair = dir.file("out/post_motion.repair.json");
  // A planted repair log, which the failing run has to remove even though it is out of memory.
  test_support::write_file(repair, {'{', '}'});
  // ulimit -v counts in KiB, so 32768 is 32 MiB. exec replaces the shell with the program, which
  // keeps the limit and hands its exit status straight to the test. The paths pass through the
  // shell and so need quoting.
  const std::string command =
      "ulimit -v 32768 && exec " + test_support::shell_quote(kExe) + " --packets " +
      test_support::shell_quote(dir.file("big.bin")) + " " +
      test_support::shell_quote(dir.file("out/post_motion.packets.bin"));
  const ProgramResult r = test_support::run_program("/bin/sh", {"-c", command}, dir.path());
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_TRUE(r.out.empty()) << r.out;
  EXPECT_EQ(r.err, "[clipwright] std::bad_alloc\n");
  const std::string log = test_support::read_text(dir.file("out/post_motion.log"));
  EXPECT_NE(log.find(" ERROR [packets] [clipwright] std::bad_alloc\n"), std::string::npos) << log;
  EXPECT_NE(log.find("INFO  [cli] exit code=1 elapsed="), std::string::npos) << log;
  EXPECT_FALSE(test_support::file_exists(repair));
#endif
}

// Bad input: exit 1, one "[clipwright] " line on standard error, an ERROR line in the run log,
// nothing on standard output, no repair log, never a crash.
TEST(ClipwrightProgram, BadInputFailsCleanly) {
  TempDir dir;
  const std::string good = dir.file("good.bin");
  write_take(good);
  const Bytes good_bytes = test_support::read_file(good);
  // One failing run: setup writes the bad input and returns the arguments, and message must appear
  // on standard error. The setups hold references to the test's locals, so the table must not
  // outlive this function.
  struct Case {
    const char* name;
    std::function<std::vector<std::string>(const std::string& out)> setup;
    const char* message;
    // False where the output path does not lead to the usual repair log in the out folder. A file
    // planted there would not belong to the run, and the check that it is gone would fail.
    bool plant_stale = true;
  };
  // The run log goes outside the output folder, so it can still be read when the output path
  // itself is what fails.
  auto packets = [&](const std::string& in, const std::string& out) {
    return std::vector<std::string>{"--packets", in, out + "/post_motion.packets.bin", "--log",
                                    dir.file("run.log")};
  };
  const std::vector<Case> cases = {
      {"truncated store",
       [&](const std::string& out) {
         test_support::write_file(dir.file("t.bin"), Bytes(good_bytes.begin(), good_bytes.end() - 10));
         return packets(dir.file("t.bin"), out);
       },
       "packets: truncated"},
      {"padded store",
       [&](const std::string& out) {
         Bytes b = good_bytes;
         b.push_back(0);
         test_support::write_file(dir.file("p.bin"), b);
         return packets(dir.file("p.bin"), out);
       },
       "trailing bytes"},
      {"record longer than the file",
       [&](const std::string& out) {
         Bytes b = good_bytes;
         // Bytes 0 to 3 hold the record count, so 4 to 7 are the length of record 0. Little-endian
         // ff ff ff 03 is 67108863, far more than the small take holds.
         b[4] = 0xff;
         b[5] = 0xff;
         b[6] = 0xff;
         b[7] = 0x03;  // 64 MiB - 1
         test_support::write_file(dir.file("l.bin"), b);
         return packets(dir.file("l.bin"), out);
       },
       "truncated record 0"},
      {"TQRX magic in packets mode",
       [&](const std::string& out) {
         test_support::write_tqrx(dir.file("s"), 672, {1}, std::vector<float>(672, 0.0f));
         return packets(dir.file("s.f32"), out);
       },
       "this is an TQRX file"},
      {"wrong TQRX magic",
       [&](const std::string& out) {
         test_support::write_tqrx(dir.file("m"), 672, {1}, std::vector<float>(672, 0.0f));
         Bytes b = test_support::read_file(dir.file("m.f32"));
         b[0] = 'X';
         test_support::write_file(dir.file("m.f32"), b);
         return std::vector<std::string>{dir.file("m"), out + "/o", "--log", dir.file("run.log")};
       },
       "bad header"},
      {"TQRX width 989",
       [&](const std::string& out) {
         // 989 is the width of a post row, while raw input here has 672 floats per row. A post
         // dump given as input must be refused by its header.
         test_support::write_tqrx(dir.file("w"), 989, {1}, std::vector<float>(989, 0.0f));
         return std::vector<std::string>{dir.file("w"), out + "/o", "--log", dir.file("run.log")};
       },
       "bad header"},
      {"TQRX huge frame count",
       [&](const std::string& out) {
         test_support::write_tqrx(dir.file("h"), 672, {1}, std::vector<float>(672, 0.0f));
         Bytes b = test_support::read_file(dir.file("h.f32"));
         // Bytes 8 to 11 are the frame count, now 4294967295, with one row in the file. The
         // expected message is about missing data, so the count must not be taken as a size to
         // allocate first.
         b[8] = b[9] = b[10] = b[11] = 0xff;
         test_support::write_file(dir.file("h.f32"), b);
         return std::vector<std::string>{dir.file("h"), out + "/o", "--log", dir.file("run.log")};
       },
       "short read"},
      {"raw width 500",
       [&](const std::string& out) {
         // 2000 bytes of raw motion are 500 floats. The motion field has its normal size, so the
         // raw width is the fault that gets reported.
         test_support::write_file(dir.file("n.bin"),
                             test_support::store_bytes({test_support::encode_frame(
                                 1, 0, {EntrySpec{1, true, Bytes(3956), Bytes(2000)}})}));
         return packets(dir.file("n.bin"), out);
       },
       "unsupported raw_motion width 500"},
      {"two candidates without --obj",
       [&](const std::string& out) {
         write_take(dir.file("two.bin"), true);
         return packets(dir.file("two.bin"), out);
       },
       "2 objs carry raw_motion (1, 2): pick one with --obj <id>"},
      {"all-zero calibration",
       [&](const std::string& out) {
         write_take(dir.file("z.bin"), false, true);
         return packets(dir.file("z.bin"), out);
       },
       "no playable frames (all 45 rows are calibration-in-flight)"},
      {"unwritable output folder",
       [&](const std::string&) {
         // A plain file stands where the folder should be. Opening a path below it fails even for
         // a user whom permission bits would not stop.
         test_support::write_file(dir.file("plainfile"), {1});
         return std::vector<std::string>{"--packets", good,
                                         dir.file("plainfile") + "/post_motion.packets.bin",
                                         "--log", dir.file("run.log")};
       },
       "[clipwright] ", false},
      {"output path without a file name",
       [&](const std::string& out) {
         return std::vector<std::string>{"--packets", good, out + "/", "--log",
                                         dir.file("run.log")};
       },
       "output path needs a file name", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = dir.file("out");
    // Starts each case with an empty folder, before setup runs, so no output of an earlier case is
    // left to be found by the checks below.
    std::filesystem::remove_all(out);
    std::filesystem::create_directory(out);
    // A stale repair log from an earlier run must not survive the failing run.
    const std::vector<std::string> args = c.setup(out);
    // Packets rows write under the stem post_motion and TQRX rows under "o", so the first argument
    // tells which repair log to plant and look for.
    const std::string repair_log =
        out + (args[0] == "--packets" ? "/post_motion.repair.json" : "/o.repair.json");
    if (c.plant_stale) test_support::write_file(repair_log, {'{', '}'});
    const ProgramResult r = test_support::run_program(kExe, args, dir.path());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(r.out.empty()) << r.out;
    // Exactly one line, starting with the program's prefix, so a failure is reported once and not
    // again by each layer it passes through.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.rfind("[clipwright] ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    const std::string log = test_support::read_text(dir.file("run.log"));
    EXPECT_NE(log.find(" ERROR ["), std::string::npos) << log;
    EXPECT_NE(log.find("exit code=1 elapsed="), std::string::npos);
    EXPECT_FALSE(test_support::file_exists(repair_log));
    // This is the name an empty stem would produce. It matters for the row whose output path ends
    // in a slash.
    EXPECT_FALSE(test_support::file_exists(out + "/.repair.json"));
  }
}

}  // namespace
}  // namespace clipwright

#endif  // CLIPWRIGHT_EXE
