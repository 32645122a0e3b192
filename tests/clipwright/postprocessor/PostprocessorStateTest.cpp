/*
 * Checks how a Postprocessor takes in, gives out and drops a calibration written as JSON, and how
 * that state reaches the solver. Two helpers build the documents; the state tests pass them to
 * import_state_json or apply_reset and read the result through export_state_json, where "{}"
 * stands for no calibration held. The solver tests feed run_compact a standing row under rising
 * frame ids and judge the solver by its output. Every test makes its own object, but within a test
 * the calls build on each other, so their order matters.
 */
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "clipwright/postprocessor/postprocessor.h"
#include "PoseFixtures.h"

namespace clipwright {
namespace {

// std::to_string writes six decimals, so the 0.001 step survives as text: offsets_json(3, 0.5f)
// gives [0.500000,0.501000,0.502000]. A count of 0 gives an empty array.
std::string offsets_json(int count, float base) {
  std::string s = "[";
  for (int i = 0; i < count; ++i) {
    if (i) s += ",";
    s += std::to_string(base + 0.001 * i);
  }
  return s + "]";
}

// Both arguments go in as raw JSON, so a string actor must bring its own quotes. That lets the
// malformed cases pass a number as the actor or a string as the offsets.
std::string calibration_doc(const std::string& actor, const std::string& offsets) {
  return R"({"CALIBRATION":{"ACTOR":)" + actor + R"(,"OFFSETS":)" + offsets + "}}";
}

TEST(PostprocessorState, FreshObjectExportsEmptyObject) {
  Postprocessor p(2, 0, 0, 1, 0);
  std::string out;
  p.export_state_json(out);
  EXPECT_EQ(out, "{}");
}

TEST(PostprocessorState, ImportThenExportRoundTripsAsFloat32Doubles) {
  Postprocessor p(2, 0, 0, 1, 0);
  std::string offsets = "[0.1,1,-2.5";
  // Three values are already in the list, so i from 3 to 161 brings it to the 162 that an import
  // needs. Element i is i * 0.01, which makes element 100 exactly 1.0.
  for (int i = 3; i < 162; ++i) offsets += "," + std::to_string(i * 0.01);
  offsets += "]";
  ASSERT_TRUE(p.import_state_json(calibration_doc("\"Ada\"", offsets)));
  std::string out;
  p.export_state_json(out);
  // rfind with position 0 is a starts-with test. 0.1 comes back as 0.10000000149011612 because it
  // was held as a float32 and written out as a double; 1 and -2.5 are exact in float32 and stay as
  // they were.
  EXPECT_EQ(out.rfind(R"({"CALIBRATION":{"ACTOR":"Ada","OFFSETS":[0.10000000149011612,1.0,-2.5,)", 0),
            0u)
      << out;
  rapidjson::Document doc;
  doc.Parse(out.c_str());
  ASSERT_FALSE(doc.HasParseError());
  const auto& arr = doc["CALIBRATION"]["OFFSETS"];
  ASSERT_EQ(arr.Size(), 162u);
  EXPECT_EQ(arr[100].GetDouble(), static_cast<double>(static_cast<float>(1.0)));
  // Importing the export again changes nothing.
  ASSERT_TRUE(p.import_state_json(out));
  std::string again;
  p.export_state_json(again);
  EXPECT_EQ(again, out);
}

// The object holds a good calibration first, so a failed import that had already stored an actor
// or some of the offsets would show up as a changed export.
TEST(PostprocessorState, MalformedDocumentsAreRejectedAndKeepTheCalibration) {
  Postprocessor p(2, 0, 0, 1, 0);
  ASSERT_TRUE(p.import_state_json(calibration_doc("\"Keep\"", offsets_json(162, 0.5f))));
  std::string before;
  p.export_state_json(before);

  // A parser that recursed once per bracket without a limit could run out of stack here, so this
  // input has to come back as a plain refusal.
  const std::string deep_array(100000, '[');
  // The lists of 161 and 163 values bracket the one accepted length. The cases that start with a
  // string, 1e300 or null add 161 good values after it, so the count is right and just that
  // element can cause the refusal; 1e300 is a valid double but too large for a float32.
  const std::string cases[] = {
      "",
      "{",
      "not json",
      "{} {}",
      std::string("{\"CALIBRATION\":{\"ACTOR\":\"a\0b", 26),
      calibration_doc("\"x\"", offsets_json(2, 0.0f)),
      calibration_doc("\"x\"", offsets_json(163, 0.0f)),
      calibration_doc("\"x\"", offsets_json(161, 0.0f)),
      calibration_doc("7", offsets_json(162, 0.0f)),
      calibration_doc("\"x\"", "\"notarray\""),
      calibration_doc("\"x\"", "[" + std::string("\"s\",") + offsets_json(161, 0.0f).substr(1)),
      calibration_doc("\"x\"", "[1e300" + offsets_json(161, 0.0f).substr(1).insert(0, ",")),
      calibration_doc("\"x\"", "[null" + offsets_json(161, 0.0f).substr(1).insert(0, ",")),
      deep_array,
      "{\"CALIBRATION\":" + deep_array,
  };
  for (const std::string& text : cases) {
    EXPECT_FALSE(p.import_state_json(text)) << text.substr(0, 80);
    std::string after;
    p.export_state_json(after);
    EXPECT_EQ(after, before) << text.substr(0, 80);
  }
}

// One object runs through all the steps, and the last one relies on the actor name left by an
// earlier one.
TEST(PostprocessorState, LenientShapesChangeOnlyWhatTheyName) {
  Postprocessor p(2, 0, 0, 1, 0);
  // A non-object calibration is ignored with success.
  EXPECT_TRUE(p.import_state_json(R"({"CALIBRATION":5})"));
  EXPECT_TRUE(p.import_state_json("[1,2,3]"));
  std::string out;
  p.export_state_json(out);
  EXPECT_EQ(out, "{}");
  // An actor alone renames but does not create a calibration.
  EXPECT_TRUE(p.import_state_json(R"({"CFG":{"CALIBRATION":{"ACTOR":"Bo"}}})"));
  p.export_state_json(out);
  EXPECT_EQ(out, "{}");
  // "CFG" wins over the root's own calibration when it is an object.
  ASSERT_TRUE(p.import_state_json(R"({"CFG":{"CALIBRATION":{"OFFSETS":)" + offsets_json(162, 0.2f) +
                                  R"(}},"CALIBRATION":{"OFFSETS":[1]}})"));
  p.export_state_json(out);
  // The imported document names no actor, so "Bo" comes from the earlier import that exported
  // nothing. The root's one-element OFFSETS would have failed the import had it been read.
  EXPECT_EQ(out.rfind(R"({"CALIBRATION":{"ACTOR":"Bo","OFFSETS":[0.2)", 0), 0u) << out;
}

TEST(PostprocessorState, ResetRequestsClearOnlyWhenAskedOrUnspecified) {
  struct Case {
    std::string text;
    bool result;
    bool cleared;
  };
  // An array under RESET clears when one element is exactly "CALIBRATION", case included, and
  // other elements are skipped. With no RESET key, a RESET that is not an array, or empty text,
  // everything is cleared. Text that does not parse returns false and keeps the calibration.
  const Case cases[] = {
      {R"({"RESET":["CALIBRATION"]})", true, true},
      {R"({"RESET":["OTHER",3,"CALIBRATION"]})", true, true},
      {R"({"OTHER":1})", true, true},
      {"", true, true},
      {R"({"RESET":"CALIBRATION"})", true, true},
      {R"({"RESET":[]})", true, false},
      {R"({"RESET":["calibration"]})", true, false},
      {"{broken", false, false},
  };
  for (const Case& c : cases) {
    // A fresh object for each case, so that a clear in one row cannot pass for a clear in the
    // next.
    Postprocessor p(2, 0, 0, 1, 0);
    ASSERT_TRUE(p.import_state_json(calibration_doc("\"A\"", offsets_json(162, 0.3f))));
    EXPECT_EQ(p.apply_reset(c.text), c.result) << c.text;
    std::string out;
    p.export_state_json(out);
    EXPECT_EQ(out == "{}", c.cleared) << c.text;
  }
}

TEST(PostprocessorState, CalibrationChangesRestartTheSolverAndDriveTheOffsets) {
  Postprocessor p(2, 0, 0, 1, 0);
  const auto row = test::standing_compact_row();
  std::vector<float> out(test::kOutputSize);
  auto run = [&](std::int32_t fid) {
    return p.run_compact(fid, row.data(), test::kCompactSize, nullptr, 0, out.data(),
                         test::kOutputSize);
  };
  // Compares the first output row with the third, exactly and without a tolerance. They match on a
  // frame where the solver restarted and differ once it carries state over from earlier frames.
  auto identical = [&] {
    for (int i = 0; i < test::kOutputRow; ++i) {
      if (out[static_cast<std::size_t>(i)] != out[static_cast<std::size_t>(2 * test::kOutputRow + i)]) {
        return false;
      }
    }
    return true;
  };
  ASSERT_TRUE(run(1));
  ASSERT_TRUE(run(2));
  const std::string doc = calibration_doc("\"A\"", offsets_json(162, 0.05f));
  ASSERT_TRUE(p.import_state_json(doc));
  ASSERT_TRUE(run(3));
  EXPECT_EQ(p.last_frame_id(), 3);
  EXPECT_TRUE(identical());  // restarted
  // The calibration's offsets replace the row's own in the output.
  EXPECT_NEAR(out[static_cast<std::size_t>(test::kCompactSize)], 0.05f, 1e-6f);
  ASSERT_TRUE(run(4));
  // Re-importing the same values does not restart; the hips keep settling.
  ASSERT_TRUE(p.import_state_json(doc));
  ASSERT_TRUE(run(5));
  // Frame 5 would look like frame 3, with equal rows, if importing the same values had counted as
  // a change.
  EXPECT_FALSE(identical());
  // Removing the calibration restarts again.
  ASSERT_TRUE(p.apply_reset(""));
  ASSERT_TRUE(run(6));
  EXPECT_TRUE(identical());
}

// The custom offsets are not exported in the calibration's place; the export falls back to the
// empty object.
TEST(PostprocessorState, CustomOffsetsClearAnImportedCalibration) {
  Postprocessor p(2, 0, 0, 1, 0);
  ASSERT_TRUE(p.import_state_json(calibration_doc("\"A\"", offsets_json(162, 0.3f))));
  const std::vector<float> offsets(162, 0.1f);
  ASSERT_TRUE(p.set_custom_offsets(offsets.data(), 162, 0.5f));
  std::string out;
  p.export_state_json(out);
  EXPECT_EQ(out, "{}");
}

// A hand block of huge (finite) values makes the hand-model hand solve overflow. The frame must not
// be refused after its set-up, ground step and hand solve already ran: refusing it then left the
// set-up done and the previous frame poisoned, so the good frames after it were refused as well.
TEST(PostprocessorState, OverflowingFrameIsSolvedAndLeavesTheSolverUsable) {
  auto finite = [](const std::vector<float>& v) {
    return std::all_of(v.begin(), v.end(), [](float x) { return std::isfinite(x); });
  };
  // 3e38 lies just below the float32 maximum of about 3.4e38, so the input itself is finite, but
  // adding two such values already overflows to infinity.
  const std::vector<float> huge_hands(128, 3e38f);
  const auto row = test::standing_compact_row();
  for (const bool damaged_first : {true, false}) {
    SCOPED_TRACE(damaged_first ? "first frame" : "steady frame");
    Postprocessor p(2, 0, 0, 1, 1);
    p.set_hand_wrist_source(0);
    std::vector<float> out(test::kOutputSize);
    auto run = [&](std::int32_t fid, const float* hands) {
      // Refilled before every call, so a non-finite value found afterwards was written by this
      // frame and not left over from the one before.
      std::fill(out.begin(), out.end(), 7.25f);
      return p.run_compact(fid, row.data(), test::kCompactSize, hands, hands ? 128 : 0,
                           out.data(), test::kOutputSize);
    };
    std::int32_t fid = 1;
    // In the steady case a good frame takes id 1 and the huge one id 2; otherwise the huge frame
    // is id 1 and meets a solver with no history.
    if (!damaged_first) {
      ASSERT_TRUE(run(fid++, nullptr));
    }
    ASSERT_TRUE(run(fid, huge_hands.data()));
    EXPECT_TRUE(finite(out));
    EXPECT_EQ(p.last_frame_id(), fid);
    // The good frames that follow must be accepted, finite and counted, which fails if the
    // overflow stayed in the state carried between frames.
    for (const std::int32_t next : {fid + 1, fid + 2, fid + 3}) {
      ASSERT_TRUE(run(next, nullptr)) << next;
      EXPECT_TRUE(finite(out)) << next;
      EXPECT_EQ(p.last_frame_id(), next);
    }
  }
}

}  // namespace
}  // namespace clipwright
