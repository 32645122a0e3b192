/*
 * Builds small recordings in memory, one encoded message per frame, and checks how the raw motion
 * of one object is gathered from them into a stream. Messages are decoded into views first, and
 * build_raw_stream then takes both lists together. Skipped entries only raise counters, while an
 * unsupported or changing width fails the whole build. Finding the objects that carry raw motion
 * and choosing one of them are tested separately, on the views and on plain id lists.
 */
#include "clipwright/pipeline/recorder.h"

#include <gtest/gtest.h>

#include "take_fixture.h"

namespace clipwright {
namespace {

using test_support::Bytes;
using test_support::EntrySpec;

// The two lists belong together: a take whose views are cleared is refused with a mismatch
// message.
struct Take {
  MessageList messages;
  std::vector<ObjsFrameView> views;
};

// Frames keep the order given, so a frame's position in the list is the message index seen in
// issues and errors. Frame ids may repeat or go backwards. The decode check is an EXPECT because
// ASSERT cannot be used in a function that returns a value.
Take make_take(const std::vector<std::pair<uint32_t, std::vector<EntrySpec>>>& frames) {
  Take t;
  for (const auto& [fid, entries] : frames) t.messages.push_back(test_support::encode_frame(fid, 0, entries));
  EXPECT_EQ(decode_all_messages(t.messages, t.views), 0);
  return t;
}

// The default 2688 bytes are 672 floats of 4 bytes. Other sizes cut the row short or pad it with
// 0x7F, so 2000 bytes give 500 floats, and 2690 is no whole number of floats.
EntrySpec raw_entry(uint32_t obj, uint32_t fid, size_t bytes = 2688) {
  Bytes b = test_support::float_bytes(test_support::make_raw_row(fid));
  b.resize(bytes, 0x7F);
  return EntrySpec{obj, true, std::nullopt, b};
}

// Standard error is captured on every call, which keeps expected messages out of the test log.
// Pass err only when the text matters.
int build_quiet(const Take& t, uint32_t obj, MotionStream& raw, RecorderStats& stats,
                std::string* err = nullptr) {
  ::testing::internal::CaptureStderr();
  const int rc = build_raw_stream(t.messages, t.views, obj, raw, stats);
  const std::string text = ::testing::internal::GetCapturedStderr();
  if (err) *err = text;
  return rc;
}

TEST(Recorder, OneRowPerFrameIdWithDupsOutOfOrderAndEmpties) {
  EntrySpec empty{5, true, std::nullopt, std::nullopt};
  // Object 9 has an empty entry too, but it must not count, as the stream is built for object 5:
  // stats.empty stays 1.
  EntrySpec other{9, true, std::nullopt, std::nullopt};
  // Frame ids 10 (x3 sub-frames), 11, 9 (late), 12 and an empty and a bad-length entry.
  const Take t = make_take({{10, {raw_entry(5, 10), other}},
                            {10, {raw_entry(5, 10)}},
                            {10, {raw_entry(5, 10)}},
                            {11, {empty}},
                            {11, {raw_entry(5, 11)}},
                            {9, {raw_entry(5, 9)}},
                            {12, {raw_entry(5, 12, 2690)}},
                            {12, {raw_entry(5, 12), raw_entry(5, 12)}}});
  MotionStream raw;
  RecorderStats stats;
  ASSERT_EQ(build_quiet(t, 5, raw, stats), 0);
  EXPECT_EQ(raw.fpf, 672);
  // An empty or bad-length entry does not use up its frame id: 11 and 12 each get their row from
  // the next message. The late 9 is dropped, not sorted in.
  EXPECT_EQ(raw.fids, (std::vector<uint32_t>{10, 11, 12}));
  EXPECT_EQ(stats.rows, 3);
  EXPECT_EQ(stats.dup, 3);  // two extra sub-frames of 10, second entry of 12 in one message
  EXPECT_EQ(stats.out_of_order, 1);
  EXPECT_EQ(stats.empty, 1);
  EXPECT_EQ(stats.bad_length, 1);
  // Only the late frame and the bad length are listed as issues; duplicates and empty entries are
  // just counted.
  ASSERT_EQ(stats.issues.size(), 2u);
  EXPECT_EQ(stats.issues[0].kind, kIssueOutOfOrder);
  EXPECT_EQ(stats.issues[0].message_index, 5u);
  EXPECT_EQ(stats.issues[0].fid, 9u);
  EXPECT_EQ(stats.issues[0].last_written, 11u);
  EXPECT_EQ(stats.issues[1].kind, kIssueBadLength);
  EXPECT_EQ(stats.issues[1].bytes, 2690u);
  // The rows are the raw motion bytes unchanged.
  EXPECT_EQ(std::memcmp(raw.row(1), test_support::make_raw_row(11).data(), 2688), 0);

  // Frame id 0 as the very first row is written (no dup check before the first row).
  const Take zero = make_take({{0, {raw_entry(1, 0)}}, {0, {raw_entry(1, 0)}}});
  // raw and stats still hold the first take's results here, so the expectations below also show
  // that each build starts afresh.
  ASSERT_EQ(build_quiet(zero, 1, raw, stats), 0);
  EXPECT_EQ(raw.fids, std::vector<uint32_t>{0});
  EXPECT_EQ(stats.dup, 1);
}

TEST(Recorder, WidthAndEmptyFailures) {
  struct Case {
    const char* name;
    Take take;
    uint32_t obj;
    const char* message;
  };
  // 2692 bytes are 673 whole floats, so this is a width change and ends the build, unlike the 2690
  // bytes above, which are skipped as a bad length.
  const Case cases[] = {
      {"first width 500", make_take({{1, {raw_entry(1, 1, 2000)}}}), 1,
       "unsupported raw_motion width 500 floats at message 0 (expected 672)"},
      {"post width", make_take({{1, {raw_entry(1, 1, 3956)}}}), 1,
       "unsupported raw_motion width 989 floats"},
      {"width changes", make_take({{1, {raw_entry(1, 1)}}, {2, {raw_entry(1, 2, 2692)}}}), 1,
       "raw_motion width changed at message 1 (672 -> 673 floats)"},
      {"no rows", make_take({{1, {EntrySpec{1, true, std::nullopt, std::nullopt}}}}), 1,
       "no raw_motion rows for obj 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MotionStream raw;
    RecorderStats stats;
    std::string err;
    EXPECT_EQ(build_quiet(c.take, c.obj, raw, stats, &err), -1);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
  Take t = make_take({{1, {raw_entry(1, 1)}}});
  t.views.clear();
  MotionStream raw;
  RecorderStats stats;
  std::string err;
  EXPECT_EQ(build_quiet(t, 1, raw, stats, &err), -1);
  EXPECT_NE(err.find("views/messages mismatch"), std::string::npos);
}

TEST(Recorder, CandidatesAndSelection) {
  // Object 7 comes first and appears twice, yet the result must be sorted and free of duplicates.
  // Object 4 qualifies with a single byte, while object 11 fills only the other payload and is
  // left out.
  const Take t = make_take({{1, {raw_entry(7, 1), EntrySpec{4, false, std::nullopt, Bytes{1}}}},
                            {2, {raw_entry(3, 2), raw_entry(7, 2)}},
                            {3, {EntrySpec{11, true, Bytes(8), std::nullopt}}}});
  std::vector<uint32_t> candidates;
  collect_raw_motion_objs(t.views, candidates);
  EXPECT_EQ(candidates, (std::vector<uint32_t>{3, 4, 7}));  // any non-empty raw motion, any flag

  struct Case {
    std::vector<uint32_t> candidates;
    std::optional<uint32_t> requested;
    int rc;
    uint32_t selected;
    const char* message;
  };
  // Several candidates without a request are refused rather than guessed at. With no candidates,
  // that message is given even when an id was requested.
  const Case cases[] = {
      {{7}, std::nullopt, 0, 7, ""},
      {{3, 7}, 7u, 0, 7, ""},
      {{3, 7}, std::nullopt, -1, 0, "2 objs carry raw_motion (3, 7): pick one with --obj <id>"},
      {{3, 7}, 11u, -1, 0, "--obj 11 carries no raw_motion"},
      {{}, std::nullopt, -1, 0, "no obj carries raw_motion"},
      {{}, 3u, -1, 0, "no obj carries raw_motion"},
  };
  for (const Case& c : cases) {
    uint32_t selected = 0;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(select_obj(c.candidates, c.requested, selected), c.rc);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The selected id is compared only on success and the message only on failure.
    if (c.rc == 0)
      EXPECT_EQ(selected, c.selected);
    else
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace clipwright
