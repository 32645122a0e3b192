#include "clipwright/pipeline/packet_store.h"

#include <gtest/gtest.h>

#include "take_fixture.h"

namespace clipwright {
namespace {

using test_support::Bytes;
using test_support::put_u32;
using test_support::TempDir;

std::string read_expecting_failure(const std::string& path) {
  MessageList messages;
  ::testing::internal::CaptureStderr();
  const int rc = read_packet_store(path, messages);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(rc, -1) << path;
  return err;
}

TEST(PacketStore, RoundTripKeepsRecordsLengthsAndBytes) {
  TempDir dir;
  const std::vector<Bytes> records = {{1, 2, 3}, {}, Bytes(1000, 0xAB), {0}};
  test_support::write_file(dir.file("in.bin"), test_support::store_bytes(records));
  MessageList messages{{9, 9}};  // cleared by the reader
  ASSERT_EQ(read_packet_store(dir.file("in.bin"), messages), 0);
  ASSERT_EQ(messages.size(), records.size());
  for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(messages[i], records[i]) << i;

  ASSERT_EQ(write_packet_store(dir.file("out.bin"), messages), 0);
  // Byte-identical to the independently built store, including the zero-length record.
  EXPECT_EQ(test_support::read_file(dir.file("out.bin")), test_support::store_bytes(records));
}

TEST(PacketStore, MalformedStoresFailWithTheirMessage) {
  TempDir dir;
  struct Case {
    const char* name;
    Bytes bytes;
    const char* message;
  };
  Bytes count_zero;
  put_u32(count_zero, 0);
  Bytes count_two_one_record = test_support::store_bytes({{1, 2}});
  count_two_one_record[0] = 2;
  Bytes long_record;
  put_u32(long_record, 1);
  put_u32(long_record, 100);
  long_record.insert(long_record.end(), 10, 0);
  Bytes too_big;
  put_u32(too_big, 1);
  put_u32(too_big, 67108865);
  Bytes negative_length;
  put_u32(negative_length, 1);
  put_u32(negative_length, 0x80000000u);
  Bytes trailing = test_support::store_bytes({{1, 2}});
  trailing.push_back(0);
  const Case cases[] = {
      {"empty file", {}, "no count header"},
      {"three bytes", {1, 0, 0}, "no count header"},
      {"tqrx magic", {'T', 'Q', 'R', 'X', 0, 0, 0, 0}, "this is an TQRX file"},
      {"count zero", count_zero, "bad count header (0)"},
      {"count negative", {0xff, 0xff, 0xff, 0xff}, "bad count header (-1)"},
      {"count above records", count_two_one_record, "truncated at record 1 of 2 (length missing)"},
      {"record longer than file", long_record, "truncated record 0 of 1 (expected 100 bytes)"},
      {"length above 64 MiB", too_big, "bad record length 67108865 at record 0"},
      {"length printed signed", negative_length, "bad record length -2147483648"},
      {"trailing byte", trailing, "trailing bytes after 1 records"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file("bad.bin");
    test_support::write_file(path, c.bytes);
    const std::string err = read_expecting_failure(path);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(err.rfind("[clipwright] ", 0), 0u) << err;
  }
}

TEST(PacketStore, LargestRecordLengthIsAccepted) {
  TempDir dir;
  const std::vector<Bytes> records = {Bytes(kMaxRecordBytes, 0x5A)};
  test_support::write_file(dir.file("big.bin"), test_support::store_bytes(records));
  MessageList messages;
  ASSERT_EQ(read_packet_store(dir.file("big.bin"), messages), 0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].size(), kMaxRecordBytes);
}

// A count header far above the records in the file (an unfinished or damaged recording) must not
// make the reader reserve a list entry per four bytes of a large file up front: the message list
// holds only what was read plus a bounded reservation.
TEST(PacketStore, HugeCountHeaderReservesBoundedList) {
  TempDir dir;
  Bytes store = test_support::store_bytes({Bytes(300000, 1), Bytes(300000, 2), Bytes(300000, 3)});
  store[0] = store[1] = store[2] = 0xff;
  store[3] = 0x7f;  // count 2147483647
  const std::string path = dir.file("huge_count.bin");
  test_support::write_file(path, store);
  MessageList messages;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(read_packet_store(path, messages), -1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("truncated at record 3 of 2147483647 (length missing)"), std::string::npos)
      << err;
  EXPECT_EQ(messages.size(), 3u);
  // 900 kB of file would have allowed 225000 entries; the reservation stays at its cap.
  EXPECT_LE(messages.capacity(), 65536u);
}

// Every proper prefix of a valid store is refused cleanly (no crash, no over-read), and so is
// the store with any single extra byte.
TEST(PacketStore, EveryTruncationIsRefused) {
  TempDir dir;
  const Bytes full = test_support::store_bytes({{1, 2, 3, 4, 5}, {}, {6, 7}});
  const std::string path = dir.file("t.bin");
  for (size_t n = 0; n < full.size(); ++n) {
    SCOPED_TRACE(n);
    test_support::write_file(path, Bytes(full.begin(), full.begin() + static_cast<long>(n)));
    read_expecting_failure(path);
  }
  Bytes padded = full;
  padded.push_back(0xEE);
  test_support::write_file(path, padded);
  read_expecting_failure(path);
}

TEST(PacketStore, MissingFileAndRefusedWrites) {
  TempDir dir;
  EXPECT_NE(read_expecting_failure(dir.file("nope.bin")).find("open failed"), std::string::npos);

  // An empty list is refused and an existing file stays untouched.
  const std::string path = dir.file("keep.bin");
  test_support::write_file(path, {1, 2, 3});
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(write_packet_store(path, {}), -1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("refusing to write 0 messages"), std::string::npos);
  EXPECT_EQ(test_support::read_file(path), (Bytes{1, 2, 3}));

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(write_packet_store(dir.file("no/such/dir/x.bin"), {{1}}), -1);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("open failed"), std::string::npos);
}

}  // namespace
}  // namespace clipwright
