/*
 * Checks the JSON text of the repair log in two ways. One document, built without a packets block,
 * is compared byte for byte with a fixed layout. The other is written to disk with such a block,
 * read back and parsed so that its key order can be compared. The last part asks for a path that
 * cannot be opened and expects -1 with a message on standard error.
 */
#include "clipwright/pipeline/repair_log.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "take_fixture.h"

namespace clipwright {
namespace {

// Fields are set by name, so the test data does not depend on the order in which the struct
// declares them.
TwistEvent event(char side, int32_t first, int32_t last, double sweep, int32_t k360) {
  TwistEvent e;
  e.side = side;
  e.first_row = first;
  e.last_row = last;
  e.sweep = sweep;
  e.k360 = k360;
  return e;
}

TEST(RepairLog, TqrxDocumentHasTheFixedLayout) {
  FootSolveResult foot;
  foot.intervals = 4;
  foot.adjusted_rows = 120;
  TwistGuardResult twist;
  twist.passes = 2;
  // 361.25 is exact in binary, so one decimal is a true tie and rounds to the even digit: the text
  // below expects 361.2, not 361.3. The second event covers a negative sweep and turn count.
  twist.spin = {event('R', 10, 40, 361.25, 1), event('L', 50, 90, -720.0, -2)};
  twist.ease = {event('L', 5, 9, 0, 0)};
  // The first argument 1 comes out as "body-model", where 0 gives "hand-model" in the next test.
  // The empty block leaves out the keys "input_container" and "packets".
  const std::string doc = build_repair_log(1, foot, twist, RepairLogCounts{100, 2, 294}, "");
  EXPECT_EQ(doc,
            "{\n"
            " \"pipeline_version\": \"clipwright/1.1.0-vqz\",\n"
            " \"input_frames\": 100,\n"
            " \"skipped_calibration_frames\": 2,\n"
            " \"output_rows\": 294,\n"
            " \"prefilter\": \"built-in\",\n"
            " \"hand_wrist_source\": \"body-model\",\n"
            " \"foot_solve\": {\"intervals\": 4, \"adjusted_rows\": 120},\n"
            " \"twist_guard\": {\n"
            "  \"passes\": 2,\n"
            "  \"spin\": [\n"
            "   {\"side\": \"R\", \"rows\": [10, 40], \"sweep\": 361.2, \"k360\": 1},\n"
            "   {\"side\": \"L\", \"rows\": [50, 90], \"sweep\": -720.0, \"k360\": -2}\n"
            "  ],\n"
            "  \"ease\": [\n"
            "   {\"side\": \"L\", \"rows\": [5, 9]}\n"
            "  ],\n"
            "  \"cleanup\": [],\n"
            "  \"sustained\": []\n"
            " }\n"
            "}\n");
  // Matching the expected text does not show that the text is valid JSON, so a parser has to
  // accept it as well.
  EXPECT_TRUE(nlohmann::json::accept(doc));
}

TEST(RepairLog, PacketsDocumentParsesWithKeysInOrder) {
  RecorderStats recorder;
  recorder.rows = 10;
  recorder.dup = 20;
  recorder.out_of_order = 1;
  recorder.empty = 3;
  recorder.bad_length = 0;
  // The values are positional. Only the fourth is 1, and the check on motion_without_row below
  // expects that 1.
  SpliceStats splice{30, 5, 0, 1};
  const std::string block = build_packets_block(35, 7, {3, 7}, recorder, splice);
  test_support::TempDir dir;
  RunLog log(stderr);
  const std::string path = dir.file("take.repair.json");
  ASSERT_EQ(write_repair_log(path, 0, FootSolveResult{}, TwistGuardResult{},
                             RepairLogCounts{10, 0, 30}, block, log),
            0);
  const std::string text = test_support::read_text(path);
  // Spacing and the one-line array are lost in parsing, so the layout is checked on the raw text.
  EXPECT_NE(text.find("  \"candidates\": [3, 7],\n"), std::string::npos);
  // ordered_json keeps keys in document order. Plain nlohmann::json sorts them, which would make
  // the order checks below meaningless.
  const auto doc = nlohmann::ordered_json::parse(text);
  std::vector<std::string> keys;
  for (const auto& item : doc.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"pipeline_version", "input_frames",
                                            "skipped_calibration_frames", "output_rows",
                                            "prefilter", "hand_wrist_source", "input_container",
                                            "packets", "foot_solve", "twist_guard"}));
  std::vector<std::string> packet_keys;
  for (const auto& item : doc["packets"].items()) packet_keys.push_back(item.key());
  EXPECT_EQ(packet_keys, (std::vector<std::string>{"messages", "obj_id", "candidates", "recorder",
                                                   "spliced", "verbatim", "rows_without_message",
                                                   "motion_without_row"}));
  EXPECT_EQ(doc["hand_wrist_source"], "hand-model");
  EXPECT_EQ(doc["packets"]["recorder"]["dup"], 20);
  EXPECT_EQ(doc["packets"]["motion_without_row"], 1);
  EXPECT_EQ(doc["twist_guard"]["sustained"].size(), 0u);

  ::testing::internal::CaptureStderr();
  // The directories no/dir do not exist, so the open fails; the writer does not create them.
  EXPECT_EQ(write_repair_log(dir.file("no/dir/x.json"), 0, FootSolveResult{}, TwistGuardResult{},
                             RepairLogCounts{}, "", log),
            -1);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("[clipwright] open failed"),
            std::string::npos);
}

}  // namespace
}  // namespace clipwright
