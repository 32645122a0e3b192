/*
 * Checks the PostprocessRunner functions that judge a finished run from its files: the result
 * check, the log readers and the raw-motion probe. Each test writes small stores, JSON or logs
 * into the test folder, calls the static function on the paths and compares what comes back. Bad
 * input is expected to show as a message, an empty result or false, not as an exception that
 * reaches the caller.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/CoreTexts.h"
#include "app/core/PostprocessRunner.h"
#include "app/tracking/proto/objs_frame.pb.h"
#include "platform/engine/base/LogCapture.h"
#include "tests/app/core/CoreTestSupport.h"

namespace appweave {
namespace {

using test_support::CoreTest;
using test_support::WriteFile;
using test_support::WriteStore;

// The paths stay the same within a test, so each case overwrites the files of the one before.
class PostprocessChecksTest : public CoreTest {
 protected:
  std::string InStore() { return Folder() + "/in.bin"; }
  std::string OutStore() { return Folder() + "/out.bin"; }
  std::string Repair() { return Folder() + "/repair.json"; }
};

constexpr const char* kGoodRepair =
    R"({"pipeline_version":"2.1","input_frames":3,"prefilter":"built-in","hand_wrist_source":"body-model",
        "packets":{"messages":3,"spliced":2,"verbatim":1,"candidates":[1]},"recorder":{"x":1}})";

TEST_F(PostprocessChecksTest, CheckResultReportsTheFirstProblemInOrder) {
  struct Case {
    const char* name;
    std::string repair;
    int outRecords;
    std::string expected;  // a part of the message; empty for success
  };
  // The order shows in cases with two problems: a missing packets block is reported ahead of a
  // missing source and ahead of differing counts. An empty packets object is enough to pass that
  // step, and the source is compared with case.
  const Case cases[] = {
      {"good", kGoodRepair, 3, ""},
      {"empty object", "{}", 3, std::string(CoreTexts::kNoPacketsBlock)},
      {"no packets and counts differ", R"({"hand_wrist_source":"body-model"})", 2, std::string(CoreTexts::kNoPacketsBlock)},
      {"case differs", R"({"hand_wrist_source":"Body-Model","packets":{}})", 3, "'Body-Model' instead of 'body-model'"},
      {"counts differ", kGoodRepair, 2, "holds 2 records, the recording 3"},
      {"not json", "{oops", 3, std::string(CoreTexts::kCheckFailed)},
      {"empty file", "", 3, std::string(CoreTexts::kCheckFailed)},
  };
  WriteStore(InStore(), {"a", "b", "c"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(Repair(), c.repair);
    // The output records hold other bytes than the input's, so the good case passes on the record
    // count alone.
    WriteStore(OutStore(), std::vector<std::string>(static_cast<std::size_t>(c.outRecords), "x"));
    const auto [record, message] = PostprocessRunner::CheckResult(InStore(), OutStore(), Repair(), "body-model");
    EXPECT_NE(record == nullptr, !message.has_value());  // exactly one of the two
    if (c.expected.empty()) {
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(record->pipeline_version, "2.1");
      EXPECT_EQ(record->packets->spliced, 2);
    } else {
      ASSERT_TRUE(message.has_value());
      EXPECT_NE(message->find(c.expected), std::string::npos) << *message;
    }
  }
  // Two empty stores pass the count check; a missing store is a read failure.
  WriteStore(InStore(), {});
  WriteStore(OutStore(), {});
  WriteFile(Repair(), kGoodRepair);
  // The repair file still says 3 input frames while both stores are empty, so success here means
  // that number is not held against the stores.
  EXPECT_FALSE(PostprocessRunner::CheckResult(InStore(), OutStore(), Repair(), "body-model").second);
  EXPECT_TRUE(PostprocessRunner::CheckResult(InStore(), Folder() + "/none", Repair(), "body-model").second);
}

TEST_F(PostprocessChecksTest, RunLogReadersFindTheTailTheLastLineAndTheFailure) {
  std::string sixty;
  for (int i = 1; i <= 60; ++i) sixty += "line " + std::to_string(i) + "\n";
  WriteFile(Folder() + "/60.log", sixty);
  const std::string tail = PostprocessRunner::ReadLogTail(Folder() + "/60.log");
  EXPECT_EQ(tail.substr(0, 8), "line 11\n");
  EXPECT_EQ(tail.substr(tail.size() - 7), "line 60");
  EXPECT_EQ(PostprocessRunner::ReadLogTail(Folder() + "/none.log"), "");
  EXPECT_FALSE(PostprocessRunner::ReadLastLogLine(Folder() + "/none.log"));

  WriteFile(Folder() + "/run.log",
            "2024-01-01T00:00:00.000Z INFO [cli] start: x\n"
            "2024-01-01T00:00:00.001Z ERROR [replay] [clipwright] segment 2 has no rows  \n"
            "2024-01-01T00:00:00.002Z INFO [cli] exit code 1\n   \n\t\n");
  // The trailing lines of spaces and tabs are skipped, so the last line is the last one with
  // visible text.
  EXPECT_EQ(PostprocessRunner::ReadLastLogLine(Folder() + "/run.log"), "2024-01-01T00:00:00.002Z INFO [cli] exit code 1");
  // The summary comes from the ERROR line, not the later INFO one, and loses its timestamp, level,
  // both bracketed tags and trailing spaces. A FATAL line without tags is returned whole, and a
  // log with neither level gives no summary.
  EXPECT_EQ(PostprocessRunner::ReadSummaryLine(Folder() + "/run.log"), "segment 2 has no rows");
  WriteFile(Folder() + "/fatal.log", "FATAL without separator\nINFO ok\n");
  EXPECT_EQ(PostprocessRunner::ReadSummaryLine(Folder() + "/fatal.log"), "FATAL without separator");
  EXPECT_FALSE(PostprocessRunner::ReadSummaryLine(Folder() + "/60.log"));
}

// withRaw matters only together with withEntry. The frame id is non-zero, so even a frame without
// entries serializes to some bytes.
std::string Frame(bool withEntry, bool withRaw) {
  link::ObjsFrame frame;
  frame.set_frame_id(7);
  if (withEntry) {
    link::ObjEntry* entry = frame.add_objs();
    entry->set_obj_id(1);
    if (withRaw) entry->set_raw_motion(std::string(672 * 4, '\1'));
  }
  return frame.SerializeAsString();
}

TEST_F(PostprocessChecksTest, TheRawMotionProbeLooksAtTheFirstFramesWithEntriesOnly) {
  const std::string path = Folder() + "/probe.bin";
  // The 200 empty frames outnumber the 120 used below, where the probe gives up before the last
  // record. Together they show that the limit counts frames with entries, and that it is at most
  // 120.
  std::vector<std::string> records(200, Frame(false, false));
  records.push_back(Frame(true, true));
  WriteStore(path, records);
  EXPECT_TRUE(PostprocessRunner::ProbeRawMotionWidth(path));  // empty frames do not count

  records.assign(120, Frame(true, false));
  records.push_back(Frame(true, true));
  WriteStore(path, records);
  EXPECT_FALSE(PostprocessRunner::ProbeRawMotionWidth(path));  // 120 frames with entries, no raw motion

  // A count of 5 over 3 records, and a length beyond the bytes left: false, no exception.
  std::string bytes = "\x05\x00\x00\x00";
  for (int i = 0; i < 3; ++i) {
    const std::string f = Frame(true, false);
    const auto n = static_cast<std::uint32_t>(f.size());
    bytes += std::string{static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF), 0, 0} + f;
  }
  WriteFile(path, bytes);
  EXPECT_FALSE(PostprocessRunner::ProbeRawMotionWidth(path));
  // The explicit size keeps the zero bytes in the string. Four bytes give a count of 1 and four
  // more a length of 2147483647, low byte first, with no record bytes after them.
  WriteFile(path, std::string("\x01\x00\x00\x00\xff\xff\xff\x7f", 8));
  EXPECT_FALSE(PostprocessRunner::ProbeRawMotionWidth(path));

  // A negative length and a record that is no frame are logged.
  engine::LogCapture log;
  // Read as a signed number, this length is -1.
  WriteFile(path, std::string("\x01\x00\x00\x00\xff\xff\xff\xff", 8));
  EXPECT_FALSE(PostprocessRunner::ProbeRawMotionWidth(path));
  // The length of 3 matches the bytes that follow, so reading succeeds and parsing fails: three
  // 0xff bytes are a protobuf varint that never ends.
  WriteFile(path, std::string("\x01\x00\x00\x00\x03\x00\x00\x00\xff\xff\xff", 11));
  EXPECT_FALSE(PostprocessRunner::ProbeRawMotionWidth(path));
  EXPECT_EQ(log.Count(engine::LogType::Exception), 2u);
  // These calls come after the count, so the test does not fix whether they log.
  EXPECT_FALSE(PostprocessRunner::ProbeRawMotionWidth(""));
  EXPECT_FALSE(PostprocessRunner::ProbeRawMotionWidth(Folder() + "/none.bin"));
}

}  // namespace
}  // namespace appweave
