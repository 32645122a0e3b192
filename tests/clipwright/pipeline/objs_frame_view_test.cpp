#include "clipwright/pipeline/objs_frame_view.h"

#include <gtest/gtest.h>

#include "clipwright/pipeline/wire_field.h"
#include "take_fixture.h"

namespace clipwright {
namespace {

using test_support::Bytes;
using test_support::EntrySpec;

int decode_quiet(const Bytes& record, ObjsFrameView& view, std::string* err = nullptr) {
  ::testing::internal::CaptureStderr();
  const int rc = decode_objs_frame(record, 0, view);
  const std::string text = ::testing::internal::GetCapturedStderr();
  if (err) *err = text;
  return rc;
}

TEST(WireField, VarintLimits) {
  struct Case {
    Bytes bytes;
    bool ok;
    uint64_t value;
  };
  const Case cases[] = {
      {{0x00}, true, 0},
      {{0x96, 0x01}, true, 150},
      {{0xff, 0xff, 0xff, 0xff, 0x0f}, true, 0xffffffffull},
      // Ten bytes: the last contributes only bit 63.
      {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01}, true, ~0ull},
      {{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x03}, true, 1ull << 63},
      {{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, false, 0},
      {{0x80}, false, 0},
      {{}, false, 0},
  };
  for (const Case& c : cases) {
    size_t pos = 0;
    uint64_t v = 0;
    EXPECT_EQ(read_varint(c.bytes.data(), c.bytes.size(), pos, v), c.ok);
    if (c.ok) {
      EXPECT_EQ(v, c.value);
    }
  }
}

TEST(ObjsFrameView, DecodesKnownFieldsAndSkipsTheRest) {
  const Bytes motion(3956, 0x11);
  const Bytes raw(2688, 0x22);
  EntrySpec a{7, true, motion, raw};
  EntrySpec b{9, false, std::nullopt, std::nullopt};
  const Bytes record = test_support::encode_frame(4000000000u, 2, {a, b});
  ObjsFrameView view;
  ASSERT_EQ(decode_quiet(record, view), 0);
  EXPECT_EQ(view.frame_id, 4000000000u);
  EXPECT_EQ(view.sub_frame_index, 2u);
  ASSERT_EQ(view.entries.size(), 2u);
  const ObjEntryView& e = view.entries[0];
  EXPECT_EQ(e.obj_id, 7u);
  EXPECT_TRUE(e.flag);
  ASSERT_TRUE(e.has_motion);
  ASSERT_EQ(e.motion_length, 3956u);
  ASSERT_EQ(e.raw_motion_length, 2688u);
  // The views point at the payload bytes inside the record.
  ASSERT_LE(e.motion_offset + e.motion_length, record.size());
  ASSERT_LE(e.raw_motion_offset + e.raw_motion_length, record.size());
  EXPECT_EQ(Bytes(record.begin() + static_cast<long>(e.motion_offset),
                  record.begin() + static_cast<long>(e.motion_offset + e.motion_length)),
            motion);
  EXPECT_EQ(Bytes(record.begin() + static_cast<long>(e.raw_motion_offset),
                  record.begin() + static_cast<long>(e.raw_motion_offset + e.raw_motion_length)),
            raw);
  EXPECT_EQ(view.entries[1].obj_id, 9u);
  EXPECT_FALSE(view.entries[1].flag);
  EXPECT_FALSE(view.entries[1].has_motion);
  EXPECT_EQ(view.entries[1].raw_motion_length, 0u);

  // An empty record decodes to an empty view; a fixed32 field 1 is skipped, later field 1 wins.
  ASSERT_EQ(decode_quiet({}, view), 0);
  EXPECT_EQ(view.frame_id, 0u);
  EXPECT_TRUE(view.entries.empty());
  Bytes odd;
  test_support::put_tag(odd, 1, 5);
  odd.insert(odd.end(), {1, 0, 0, 0});
  ASSERT_EQ(decode_quiet(odd, view), 0);
  EXPECT_EQ(view.frame_id, 0u);
  test_support::put_varint_field(odd, 1, 5);
  test_support::put_varint_field(odd, 1, 6);
  test_support::put_bytes_field(odd, 6, {});  // an empty entry still counts
  ASSERT_EQ(decode_quiet(odd, view), 0);
  EXPECT_EQ(view.frame_id, 6u);
  EXPECT_EQ(view.entries.size(), 1u);
}

TEST(ObjsFrameView, MalformedRecordsNameTheReason) {
  struct Case {
    const char* name;
    Bytes record;
    const char* reason;
  };
  Bytes group;
  test_support::put_tag(group, 2, 3);
  Bytes field_zero{0x00, 0x01};
  Bytes big_fid;
  test_support::put_varint_field(big_fid, 1, 4294967296ull);
  Bytes big_sub;
  test_support::put_varint_field(big_sub, 4, 1ull << 40);
  Bytes short_fixed64;
  test_support::put_tag(short_fixed64, 3, 1);
  short_fixed64.insert(short_fixed64.end(), 7, 0);
  // An entry whose last field runs past the entry's end although the record continues.
  Bytes entry_overrun;
  test_support::put_tag(entry_overrun, 6, 2);
  test_support::put_varint(entry_overrun, 3);
  test_support::put_tag(entry_overrun, 9, 2);
  test_support::put_varint(entry_overrun, 5);
  entry_overrun.insert(entry_overrun.end(), {0, 0, 0, 0, 0, 0, 0});
  Bytes big_obj;
  Bytes entry;
  test_support::put_varint_field(entry, 1, 1ull << 33);
  test_support::put_bytes_field(big_obj, 6, entry);
  Bytes big_field_number;
  test_support::put_varint(big_field_number, (1ull << 35) | 0);
  big_field_number.push_back(0);
  const Case cases[] = {
      {"start group", group, "truncated field or unsupported wire type"},
      {"field number 0", field_zero, "truncated field or unsupported wire type"},
      {"field number above uint32", big_field_number, "truncated field or unsupported wire type"},
      {"frame id 2^32", big_fid, "frame_id varint out of uint32 range"},
      {"sub frame 2^40", big_sub, "sub_frame_index varint out of uint32 range"},
      {"fixed64 with 7 bytes", short_fixed64, "truncated field or unsupported wire type"},
      {"entry field past entry end", entry_overrun,
       "truncated ObjEntry field or unsupported wire type"},
      {"obj id 2^33", big_obj, "obj_id varint out of uint32 range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ObjsFrameView view;
    std::string err;
    EXPECT_EQ(decode_quiet(c.record, view, &err), -1);
    EXPECT_NE(err.find("[clipwright] packets: malformed message 0 at byte"), std::string::npos)
        << err;
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
  }
}

// Decoding every prefix of a valid record never reads outside it (checked under the sanitizer
// build): each prefix either fails or decodes to views that stay inside the prefix.
TEST(ObjsFrameView, DecodeAtEveryTruncation) {
  EntrySpec a{3, true, Bytes(40, 1), Bytes(24, 2)};
  EntrySpec b{4, true, Bytes(12, 3), std::nullopt};
  const Bytes full = test_support::encode_frame(300, 1, {a, b});
  for (size_t n = 0; n <= full.size(); ++n) {
    SCOPED_TRACE(n);
    // A separately allocated exact-size copy, so any over-read is caught by the sanitizer.
    const Bytes prefix(full.begin(), full.begin() + static_cast<long>(n));
    ObjsFrameView view;
    if (decode_quiet(prefix, view) != 0) continue;
    for (const ObjEntryView& e : view.entries) {
      EXPECT_LE(e.motion_offset + e.motion_length, n);
      EXPECT_LE(e.raw_motion_offset + e.raw_motion_length, n);
    }
  }
  ObjsFrameView view;
  ASSERT_EQ(decode_quiet(full, view), 0);
  EXPECT_EQ(view.entries.size(), 2u);
}

// Deterministic mutation fuzzing: random byte flips, insertions and cuts of a valid record must
// decode or fail cleanly, and every view of a decoded record must stay inside it.
TEST(ObjsFrameView, MutatedRecordsNeverReadOutside) {
  EntrySpec a{3, true, Bytes(40, 1), Bytes(24, 2)};
  EntrySpec b{4, false, Bytes(12, 3), Bytes(8, 4)};
  const Bytes seed = test_support::encode_frame(300, 1, {a, b});
  uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  int decoded = 0;
  for (int round = 0; round < 3000; ++round) {
    Bytes record = seed;
    const int edits = 1 + static_cast<int>(next() % 4);
    for (int e = 0; e < edits && !record.empty(); ++e) {
      const size_t at = next() % record.size();
      switch (next() % 3) {
        case 0: record[at] = static_cast<uint8_t>(next()); break;
        case 1: record.insert(record.begin() + static_cast<long>(at), static_cast<uint8_t>(next())); break;
        default: record.resize(at); break;
      }
    }
    ObjsFrameView view;
    ::testing::internal::CaptureStderr();
    const int rc = decode_objs_frame(record, 0, view);
    ::testing::internal::GetCapturedStderr();
    if (rc != 0) continue;
    ++decoded;
    for (const ObjEntryView& e : view.entries) {
      ASSERT_LE(e.motion_offset + e.motion_length, record.size());
      ASSERT_LE(e.raw_motion_offset + e.raw_motion_length, record.size());
    }
  }
  EXPECT_GT(decoded, 0);  // the mutations also reach the success path
}

// Records of many tiny entries (two bytes each, the cheapest the format allows) are valid at any
// count; what is bounded is the memory of all views together, against the size of the store.
// Entry counts just past a power of two catch lists that grow by doubling instead of being sized.
TEST(ObjsFrameView, ViewMemoryIsBoundedByTheStoreNotByAnEntryCount) {
  auto record_with = [](size_t entries) {
    Bytes record;
    test_support::put_varint_field(record, 1, 42);
    for (size_t k = 0; k < entries; ++k) test_support::put_bytes_field(record, 6, {});
    return record;
  };
  const MessageList messages = {test_support::encode_frame(1, 0, {}), record_with(3000),
                                record_with(1025), Bytes{}, record_with(5)};
  std::vector<ObjsFrameView> views;
  ASSERT_EQ(decode_all_messages(messages, views), 0);
  ASSERT_EQ(views.size(), messages.size());
  EXPECT_EQ(views[1].entries.size(), 3000u);
  EXPECT_EQ(views[2].entries.size(), 1025u);
  EXPECT_EQ(views[2].frame_id, 42u);
  const size_t store = test_support::store_bytes(messages).size();
  EXPECT_LE(decoded_view_bytes(views), kMaxViewBytesPerStoreByte * store);

  // Decoding into a view that held a larger record keeps none of its memory.
  ObjsFrameView view;
  ASSERT_EQ(decode_quiet(record_with(3000), view), 0);
  const Bytes small = record_with(3);
  ASSERT_EQ(decode_quiet(small, view), 0);
  EXPECT_LE(view.entries.capacity() * sizeof(ObjEntryView),
            kMaxViewBytesPerStoreByte * small.size());
}

TEST(ObjsFrameView, DecodeAllStopsAtFirstBadRecord) {
  MessageList messages = {test_support::encode_frame(1, 0, {}), Bytes{0x0b}, test_support::encode_frame(2, 0, {})};
  std::vector<ObjsFrameView> views;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(decode_all_messages(messages, views), -1);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("malformed message 1 at byte"),
            std::string::npos);
  messages.erase(messages.begin() + 1);
  ASSERT_EQ(decode_all_messages(messages, views), 0);
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(views[1].frame_id, 2u);
}

}  // namespace
}  // namespace clipwright
