/*
 * Encodes small messages, decodes them into views and lets splice_post_rows overwrite the motion
 * bytes of one object with post rows. A message is matched by frame id and sub-frame: sub-frame n
 * takes the nth row of that id. The views hold offsets into the messages, so decoding comes first
 * and the message sizes must not change afterwards. The tests check the written bytes, the bytes
 * around them, the four counters and the refused inputs.
 */
#include "clipwright/pipeline/splice.h"

#include <gtest/gtest.h>

#include "take_fixture.h"

namespace clipwright {
namespace {

using test_support::Bytes;
using test_support::EntrySpec;

// Each value tells its row and column: row 2, column 5 holds 20005. Columns stay below 10000, so
// rows cannot share a value, and numbers of this size are exact in a float.
MotionStream post_rows(const std::vector<uint32_t>& fids) {
  MotionStream post;
  post.fpf = 989;
  post.fids = fids;
  post.floats.resize(fids.size() * 989);
  for (size_t r = 0; r < fids.size(); ++r)
    for (size_t k = 0; k < 989; ++k) post.floats[r * 989 + k] = static_cast<float>(r * 10000 + k);
  return post;
}

// The default of 3956 bytes is 989 floats of four bytes. The 0xCC filler differs from the row
// data, so a motion field that was left alone can be told from a spliced one.
EntrySpec motion_entry(uint32_t obj, bool flag = true, size_t bytes = 3956) {
  return EntrySpec{obj, flag, Bytes(bytes, 0xCC), std::nullopt};
}

// The capture is ended even when the caller wants no text, because the next CaptureStderr needs
// the previous one closed.
int splice_quiet(const MotionStream& post, MessageList& messages, uint32_t obj,
                 const std::vector<ObjsFrameView>& views, SpliceStats& stats,
                 std::string* err = nullptr) {
  ::testing::internal::CaptureStderr();
  const int rc = splice_post_rows(post, messages, obj, views, stats);
  const std::string text = ::testing::internal::GetCapturedStderr();
  if (err) *err = text;
  return rc;
}

TEST(Splice, WritesEachSubFrameRowOverTheMotionBytesOnly) {
  // Frame 10 sub-frames 0..2 and frame 11 sub-frame 0 get rows; frame 11 sub-frame 5 and frame 50
  // have none; obj 2 and unflagged entries are untouched; one message has no entries.
  MessageList messages = {
      test_support::encode_frame(10, 0, {motion_entry(1), motion_entry(2)}),
      test_support::encode_frame(10, 1, {motion_entry(1)}),
      test_support::encode_frame(10, 2, {motion_entry(1, false), motion_entry(1)}),
      test_support::encode_frame(11, 0, {motion_entry(1)}),
      test_support::encode_frame(11, 5, {motion_entry(1)}),
      test_support::encode_frame(50, 0, {motion_entry(1)}),
      test_support::encode_frame(51, 0, {}),
  };
  // Splicing changes the messages in place, so the originals are copied first for the comparisons
  // below.
  const MessageList before = messages;
  std::vector<ObjsFrameView> views;
  ASSERT_EQ(decode_all_messages(messages, views), 0);
  // Rows 0 to 2 belong to frame 10 and rows 3 to 5 to frame 11, so frame 11 sub-frame 0 takes row
  // 3.
  const MotionStream post = post_rows({10, 10, 10, 11, 11, 11});
  SpliceStats stats;
  ASSERT_EQ(splice_quiet(post, messages, 1, views, stats), 0);
  // The seven messages split into four spliced and three verbatim: frame 11 sub-frame 5, frame 50
  // and the empty frame 51. Only the first two of those three hold flagged motion of object 1,
  // hence 2 for motion_without_row.
  EXPECT_EQ(stats.spliced, 4);
  EXPECT_EQ(stats.verbatim, 3);
  EXPECT_EQ(stats.motion_without_row, 2);
  EXPECT_EQ(stats.rows_without_message, 2);  // rows 4 and 5 (frame 11, sub-frames 1 and 2)

  auto motion_of = [&](size_t msg, size_t entry) {
    const ObjEntryView& e = views[msg].entries[entry];
    return test_support::bytes_to_floats(messages[msg].data() + e.motion_offset, 989);
  };
  auto row_of = [&](size_t row) {
    return std::vector<float>(post.row(row), post.row(row) + 989);
  };
  EXPECT_EQ(motion_of(0, 0), row_of(0));
  EXPECT_EQ(motion_of(1, 0), row_of(1));
  // Entry 0 of this message has the same object id but no flag, so the row goes to entry 1.
  EXPECT_EQ(motion_of(2, 1), row_of(2));
  EXPECT_EQ(motion_of(3, 0), row_of(3));
  // Everything outside the spliced motion fields is byte-identical.
  for (size_t i = 0; i < messages.size(); ++i) {
    ASSERT_EQ(messages[i].size(), before[i].size());
    // The motion fields of object 1 are zeroed in copies of both versions, so the equality check
    // speaks for the remaining bytes, headers and other entries included.
    Bytes a = messages[i], b = before[i];
    for (const ObjEntryView& e : views[i].entries)
      if (e.obj_id == 1 && e.flag)
        for (uint64_t k = 0; k < e.motion_length; ++k) a[e.motion_offset + k] = b[e.motion_offset + k] = 0;
    EXPECT_EQ(a, b) << i;
  }
  EXPECT_EQ(messages[0].size(), before[0].size());
  // The unflagged entry of object 1 keeps its original motion although its neighbour was spliced.
  EXPECT_EQ(motion_of(2, 0), test_support::bytes_to_floats(before[2].data() + views[2].entries[0].motion_offset, 989));
}

TEST(Splice, Failures) {
  MessageList good = {test_support::encode_frame(10, 0, {motion_entry(1)})};
  // 2688 bytes are 672 floats, the width of a raw row, which is refused as a motion field here.
  MessageList short_motion = {test_support::encode_frame(10, 0, {motion_entry(1, true, 2688)})};
  MessageList no_motion = {test_support::encode_frame(10, 0, {EntrySpec{1, true, std::nullopt, std::nullopt}})};
  MotionStream narrow = post_rows({10});
  narrow.fpf = 672;
  // The floats shrink along with the width, so one row of 672 is consistent in itself and only the
  // width is wrong.
  narrow.floats.resize(672);
  struct Case {
    const char* name;
    MessageList messages;
    MotionStream post;
    const char* message;
  };
  const Case cases[] = {
      {"fpf 672", good, narrow, "bad post stream for splice"},
      {"no rows", good, post_rows({}), "bad post stream for splice"},
      {"unsorted", good, post_rows({10, 11, 9}), "post rows not fid-sorted at row 2"},
      {"motion 2688 bytes", short_motion, post_rows({10}),
       "unsupported motion layout at message 0 (2688 bytes, expected 3956 = 989 floats)"},
      {"motion absent", no_motion, post_rows({10}), "unsupported motion layout at message 0 (0 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases are const and splicing works in place, so each case runs on its own copy.
    MessageList messages = c.messages;
    std::vector<ObjsFrameView> views;
    ASSERT_EQ(decode_all_messages(messages, views), 0);
    SpliceStats stats;
    std::string err;
    EXPECT_EQ(splice_quiet(c.post, messages, 1, views, stats, &err), -1);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace clipwright
