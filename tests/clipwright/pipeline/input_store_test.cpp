// The input store read in passes gives what reading it whole gives: the same refusals with the same
// messages (in the same order of precedence), the same views, the same raw rows, and an output
// store byte-identical to the spliced messages written out.

#include "clipwright/pipeline/input_store.h"

#include <gtest/gtest.h>

#include "clipwright/pipeline/output_file.h"
#include "clipwright/pipeline/recorder.h"
#include "clipwright/pipeline/splice.h"
#include "take_fixture.h"

namespace clipwright {
namespace {

using test_support::Bytes;
using test_support::EntrySpec;
using test_support::TempDir;

struct Outcome {
  int rc = 0;
  std::string err;
};

// read_packet_store followed by decode_all_messages, as the program did with the whole store.
Outcome read_whole(const std::string& path) {
  MessageList messages;
  std::vector<ObjsFrameView> views;
  ::testing::internal::CaptureStderr();
  int rc = read_packet_store(path, messages);
  if (rc == 0) rc = decode_all_messages(messages, views);
  return {rc, ::testing::internal::GetCapturedStderr()};
}

Outcome scan(const std::string& path, InputStore& store) {
  ::testing::internal::CaptureStderr();
  int rc = store.scan(path);
  if (rc == 0) rc = store.check_decoded();
  return {rc, ::testing::internal::GetCapturedStderr()};
}

EntrySpec performer(uint32_t fid, size_t extra = 0) {
  Bytes raw = test_support::float_bytes(test_support::make_raw_row(fid));
  raw.resize(raw.size() + extra, 0);  // extra bytes make a raw motion of another width
  return EntrySpec{1, true, Bytes(3956, 0xCC), raw};
}

TEST(InputStore, RefusesWhatReadingTheWholeStoreRefusesWithTheSameMessage) {
  TempDir dir;
  const std::vector<Bytes> records = {test_support::encode_frame(7, 0, {performer(7)}), {},
                                      test_support::encode_frame(8, 0, {performer(8)})};
  const Bytes full = test_support::store_bytes(records);
  Bytes malformed_record = records[2];
  malformed_record[0] = 0x0B;  // field 1, wire type 3 (start group)
  const Bytes malformed = test_support::store_bytes({records[0], records[1], malformed_record});
  Bytes malformed_and_padded = malformed;
  malformed_and_padded.push_back(0);  // the store error is named, not the record's
  std::vector<Bytes> inputs = {malformed, malformed_and_padded, {'T', 'Q', 'R', 'X', 1, 0, 0, 0}};
  // Every truncation of a small store of small records.
  const Bytes small = test_support::store_bytes(
      {test_support::encode_frame(7, 0, {EntrySpec{1, true, Bytes(8, 1), Bytes(4, 2)}}), {},
       test_support::encode_frame(8, 1, {})});
  for (size_t n = 0; n < small.size(); ++n) inputs.emplace_back(small.begin(), small.begin() + static_cast<long>(n));
  inputs.push_back(Bytes(full.begin(), full.end() - 1));
  const std::string path = dir.file("in.bin");
  for (size_t k = 0; k < inputs.size(); ++k) {
    SCOPED_TRACE(k);
    test_support::write_file(path, inputs[k]);
    const Outcome whole = read_whole(path);
    InputStore store;
    const Outcome passes = scan(path, store);
    EXPECT_EQ(passes.rc, -1);
    EXPECT_EQ(passes.rc, whole.rc);
    EXPECT_EQ(passes.err, whole.err);
  }
  test_support::write_file(path, malformed);
  const std::string err = read_whole(path).err;
  EXPECT_NE(err.find("malformed message 2 at byte"), std::string::npos) << err;
}

TEST(InputStore, ViewsPlacesAndBytesAreThoseOfTheRecords) {
  TempDir dir;
  // The second record is longer than the reader's block, so it is read in several pieces.
  std::vector<Bytes> records = {test_support::encode_frame(7, 0, {performer(7)}),
                                test_support::encode_frame(8, 1, {performer(8), EntrySpec{2, true, Bytes(5u << 20, 1), std::nullopt}}),
                                {},
                                test_support::encode_frame(9, 2, {performer(9)})};
  const std::string path = dir.file("in.bin");
  test_support::write_file(path, test_support::store_bytes(records));
  MessageList messages;
  std::vector<ObjsFrameView> views;
  ASSERT_EQ(read_packet_store(path, messages), 0);
  ASSERT_EQ(decode_all_messages(messages, views), 0);
  InputStore store;
  ASSERT_EQ(scan(path, store).rc, 0);
  ASSERT_EQ(store.size(), records.size());
  const Bytes file = test_support::read_file(path);
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(store.record_size(i), records[i].size());
    EXPECT_EQ(Bytes(file.begin() + static_cast<long>(store.record_offset(i)),
                    file.begin() + static_cast<long>(store.record_offset(i) + records[i].size())),
              records[i]);
    const ObjsFrameView& a = store.views()[i];
    ASSERT_EQ(a.entries.size(), views[i].entries.size());
    EXPECT_EQ(a.frame_id, views[i].frame_id);
    EXPECT_EQ(a.sub_frame_index, views[i].sub_frame_index);
    for (size_t e = 0; e < a.entries.size(); ++e) {
      EXPECT_EQ(a.entries[e].motion_offset, views[i].entries[e].motion_offset);
      EXPECT_EQ(a.entries[e].raw_motion_length, views[i].entries[e].raw_motion_length);
    }
  }
  // The recorder reads the same raw rows back from the file.
  MotionStream from_file, from_memory;
  RecorderStats a, b;
  ASSERT_EQ(build_raw_stream(store, store.views(), 1, from_file, a), 0);
  ASSERT_EQ(build_raw_stream(messages, views, 1, from_memory, b), 0);
  EXPECT_EQ(from_file.floats, from_memory.floats);
  EXPECT_EQ(from_file.fids, from_memory.fids);
  EXPECT_EQ(a.dup, b.dup);
}

MotionStream post_rows(const std::vector<uint32_t>& fids) {
  MotionStream post;
  post.fpf = kPostFloatsPerFrame;
  post.fids = fids;
  post.floats.resize(fids.size() * kPostFloatsPerFrame);
  for (size_t i = 0; i < post.floats.size(); ++i) post.floats[i] = static_cast<float>(i % 10007) + 0.5f;
  return post;
}

// Motion fields on both sides of, and across, the output's block boundaries: the streamed store
// equals the spliced messages written whole, and the plan counts what the in-memory splice counts.
TEST(InputStore, SplicedStoreEqualsTheSplicedMessagesWritten) {
  TempDir dir;
  std::vector<Bytes> records;
  std::vector<uint32_t> fids;
  for (uint32_t f = 0; f < 4; ++f) {
    for (uint32_t sub = 0; sub < 3; ++sub) {
      // Padding of another object places this record's motion across a 4 MiB boundary of the
      // file for some sub-frames.
      const size_t pad = (1u << 20) + 1000u * sub + 977u * f;
      records.push_back(test_support::encode_frame(
          10 + f, sub,
          {EntrySpec{2, true, Bytes(pad, 7), std::nullopt}, performer(10 + f)}));
      fids.push_back(10 + f);
    }
  }
  fids.pop_back();  // the last sub-frame gets no row
  records.push_back(test_support::encode_frame(99, 0, {}));
  const std::string in = dir.file("in.bin");
  test_support::write_file(in, test_support::store_bytes(records));
  const MotionStream post = post_rows(fids);

  MessageList messages;
  std::vector<ObjsFrameView> views;
  ASSERT_EQ(read_packet_store(in, messages), 0);
  ASSERT_EQ(decode_all_messages(messages, views), 0);
  SpliceStats whole;
  ASSERT_EQ(splice_post_rows(post, messages, 1, views, whole), 0);
  ASSERT_EQ(write_packet_store(dir.file("whole.bin"), messages), 0);

  InputStore store;
  ASSERT_EQ(scan(in, store).rc, 0);
  SpliceStats planned;
  std::vector<SplicePatch> patches;
  ASSERT_EQ(plan_splice(post, store, 1, store.views(), planned, patches), 0);
  ASSERT_EQ(write_spliced_store(store, patches, post, dir.file("streamed.bin")), 0);
  EXPECT_EQ(test_support::read_file(dir.file("streamed.bin")),
            test_support::read_file(dir.file("whole.bin")));
  EXPECT_GT(test_support::read_file(in).size(), 3 * kOutputBlockBytes);
  EXPECT_EQ(planned.spliced, whole.spliced);
  EXPECT_EQ(planned.verbatim, whole.verbatim);
  EXPECT_EQ(planned.motion_without_row, whole.motion_without_row);
  EXPECT_EQ(planned.rows_without_message, whole.rows_without_message);
  EXPECT_EQ(patches.size(), 11u);
}

}  // namespace
}  // namespace clipwright
