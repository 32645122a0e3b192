/*
 * Drives PacketStoreWriter against real files in a scratch folder and compares the bytes with
 * StoreImage or reads them back through PacketStoreReader. The usual path is construct, Open,
 * WriteRecord for each record, then Close, after which the record count and the file must agree.
 * Failures come from a folder in the file's place, a record too long for its length field, or a
 * FillingDevice passed to SetRawWrite. The last two share one pattern: WriteRecord does not throw,
 * LastError holds the exception, and Close or the next Open raises it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "app/foundation/Errors.h"
#include "app/foundation/PacketStoreReader.h"
#include "app/foundation/PacketStoreWriter.h"
#include "tests/app/foundation/PacketStoreTestSupport.h"

namespace appweave {
namespace {

using test_support::Int32LeAt;
using test_support::Payload;
using test_support::ReadFileBytes;
using test_support::ScratchFolder;
using test_support::StoreImage;
using Bytes = std::vector<std::uint8_t>;

Bytes Identity(std::span<const std::uint8_t> bytes) { return Bytes(bytes.begin(), bytes.end()); }

// The null check has to come first, because rethrowing a null exception_ptr is undefined
// behaviour.
void ExpectRethrowsIoError(const std::exception_ptr& error) {
  ASSERT_TRUE(error);
  EXPECT_THROW(std::rethrow_exception(error), IoError);
}

TEST(PacketStoreWriterTest, WritesTheDocumentedLayout) {
  struct Case {
    const char* name;
    std::vector<Bytes> records;
    // Count field plus 4 + length for each record: payloads of 5, 0 and 7 bytes give 4 + 9 + 4 +
    // 11 = 28. As a literal it checks the size without relying on StoreImage.
    std::size_t expectedSize;
  };
  const Case cases[] = {
      {"empty", {}, 4},
      {"five zero seven", {Payload(5, 1), Payload(0, 2), Payload(7, 3)}, 28},
      {"one byte", {Payload(1, 9)}, 9},
  };
  ScratchFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one file name, so the 9-byte store replaces the 28-byte one and would show a
    // leftover tail if Open did not truncate.
    const std::string path = folder.File("store.bin");
    PacketStoreWriter writer(path);
    writer.Open();
    EXPECT_FALSE(writer.IsClosed());
    for (const Bytes& record : c.records) writer.WriteRecord(record);
    EXPECT_EQ(writer.RecordCount(), static_cast<std::int32_t>(c.records.size()));
    writer.Close();
    EXPECT_TRUE(writer.IsClosed());
    EXPECT_FALSE(writer.LastError());

    const Bytes file = ReadFileBytes(path);
    EXPECT_EQ(file.size(), c.expectedSize);
    EXPECT_EQ(file, StoreImage(static_cast<std::int32_t>(c.records.size()), c.records));
  }
}

TEST(PacketStoreWriterTest, MatchesTheGoldenBytesOfASmallStore) {
  ScratchFolder folder;
  const std::string path = folder.File("store.bin");
  PacketStoreWriter writer(path);
  writer.Open();
  writer.WriteRecord(Bytes{0xAA, 0xBB});
  writer.WriteRecord(Bytes{});
  // A length above 255 puts different values in two bytes of its field, which makes a swapped byte
  // order visible.
  writer.WriteRecord(Bytes(258, 0x11));
  writer.Close();
  const Bytes file = ReadFileBytes(path);
  ASSERT_EQ(file.size(), 4u + 6 + 4 + 262);
  // Little-endian count 3, then length 2 and its payload, length 0, length 258 (0x0102).
  const Bytes head = {0x03, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0xAA, 0xBB,
                      0x00, 0x00, 0x00, 0x00, 0x02, 0x01, 0x00, 0x00, 0x11};
  EXPECT_EQ(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(head.size())), head);
}

TEST(PacketStoreWriterTest, ReopenTruncatesAndIgnoresWritesWhileClosed) {
  ScratchFolder folder;
  const std::string path = folder.File("store.bin");
  PacketStoreWriter writer(path);
  writer.WriteRecord(Payload(3, 1));  // before the first open: ignored, raises nothing
  EXPECT_FALSE(std::filesystem::exists(path));

  writer.Open();
  for (int i = 0; i < 4; ++i) writer.WriteRecord(Payload(10, 1));
  writer.Close();
  writer.WriteRecord(Payload(3, 1));  // after close: ignored
  writer.Close();                     // closing twice is harmless
  EXPECT_EQ(ReadFileBytes(path).size(), 4u + 4 * 14);

  writer.Open();
  EXPECT_EQ(writer.RecordCount(), 0);
  writer.WriteRecord(Payload(2, 5));
  writer.Close();
  // This take is 10 bytes long where the previous one left 60, so comparing the whole file shows
  // that no old content survives.
  EXPECT_EQ(ReadFileBytes(path), StoreImage(1, {Payload(2, 5)}));
}

TEST(PacketStoreWriterTest, OpenStoreShowsZeroCountAndIsRejectedByTheReader) {
  ScratchFolder folder;
  const std::string path = folder.File("store.bin");
  PacketStoreWriter writer(path);
  writer.Open();
  // A record larger than the write buffer reaches the file at once.
  writer.WriteRecord(Payload(100 * 1024, 3));
  const Bytes file = ReadFileBytes(path);
  ASSERT_GE(file.size(), 8u);
  // While the store is open the count on disk is a zero placeholder. Close fills in the real one,
  // and the file that is refused here becomes readable.
  EXPECT_EQ(Int32LeAt(file, 0), 0);
  EXPECT_THROW(PacketStoreReader<Bytes>(path, Identity), InvalidDataError);
  writer.Close();
  EXPECT_EQ(PacketStoreReader<Bytes>(path, Identity).Count(), 1);
}

TEST(PacketStoreWriterTest, ConstructionChecksThePathAndCreatesItsFolder) {
  EXPECT_THROW(PacketStoreWriter(""), ArgumentMissingError);

  ScratchFolder folder;
  const std::string path = folder.File("a/b/c/store.bin");
  PacketStoreWriter writer(path);
  EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "a/b/c"));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(writer.IsClosed());
}

TEST(PacketStoreWriterTest, OpenFailureIsHeldAndRaisedAndLeavesTheWriterClosed) {
  ScratchFolder folder;
  const std::string path = folder.File("taken");
  std::filesystem::create_directories(path);  // a folder where the file should be
  PacketStoreWriter writer(path);
  EXPECT_THROW(writer.Open(), IoError);
  EXPECT_TRUE(writer.IsClosed());
  // The exception thrown by Open is also kept, yet the Close at the end of the test must not raise
  // it a second time, as there is no open file to finish.
  ExpectRethrowsIoError(writer.LastError());
  writer.WriteRecord(Payload(4, 1));
  EXPECT_EQ(writer.RecordCount(), 0);
  EXPECT_NO_THROW(writer.Close());
}

// A substitute for a device that fills up: accepts `limit` bytes in total, then fails.
struct FillingDevice {
  std::size_t limit;
  std::size_t written = 0;
  // Follows the convention of write(): the number of bytes taken, or -1 with errno set. A request
  // that crosses the limit is taken in part, so with limit 6 a first request of 8 bytes returns 6
  // and the next one fails with ENOSPC.
  long operator()(int fd, const void* data, std::size_t size) {
    if (written >= limit) {
      errno = ENOSPC;
      return -1;
    }
    const std::size_t n = std::min(size, limit - written);
    const ssize_t done = ::write(fd, data, n);
    if (done > 0) written += static_cast<std::size_t>(done);
    return static_cast<long>(done);
  }
};

TEST(PacketStoreWriterTest, FailedWriteKeepsEveryCompleteRecordBeforeIt) {
  // Records of 10 bytes take 14 bytes each behind the 4-byte count.
  struct Case {
    const char* name;
    std::size_t deviceLimit;
    // The whole records that fit behind the count, (deviceLimit - 4) / 14 rounded down: a limit of
    // 55 leaves 51 bytes, which is 3 records and 9 bytes of a fourth that must not be counted.
    std::int32_t expectedRecords;
  };
  const Case cases[] = {
      {"fails inside the first length field", 4 + 2, 0},
      {"fails at a record boundary", 4 + 3 * 14, 3},
      {"fails inside a payload", 4 + 3 * 14 + 9, 3},
      {"fails inside a length field", 4 + 5 * 14 + 1, 5},
  };
  ScratchFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.File("store.bin");
    PacketStoreWriter writer(path);
    writer.SetRawWrite(FillingDevice{c.deviceLimit});
    writer.Open();
    // Eight records need 116 bytes, more than the largest limit of 75, so the device fills in
    // every case. No exception may leave this loop; Close raises the error.
    for (int i = 0; i < 8; ++i) writer.WriteRecord(Payload(10, static_cast<std::uint8_t>(i)));
    EXPECT_THROW(writer.Close(), IoError);
    EXPECT_TRUE(writer.IsClosed());
    ExpectRethrowsIoError(writer.LastError());
    EXPECT_EQ(writer.RecordCount(), c.expectedRecords);

    // Reading the store back shows that the count at its start was corrected despite the failure,
    // and that torn bytes behind the last whole record do not disturb the reader.
    PacketStoreReader<Bytes> reader(path, Identity);
    ASSERT_EQ(reader.Count(), c.expectedRecords);
    for (std::int32_t i = 0; i < reader.Count(); ++i) {
      EXPECT_EQ(reader.GetRecord(i).Bytes, Payload(10, static_cast<std::uint8_t>(i)));
    }
  }
}

TEST(PacketStoreWriterTest, WriteErrorDuringTakeIsHeldLaterWritesIgnoredAndRaisedOnReopen) {
  ScratchFolder folder;
  const std::string path = folder.File("store.bin");
  PacketStoreWriter writer(path);
  // The 100 KiB records bypass the buffer, so the second one meets the full device during the take.
  writer.SetRawWrite(FillingDevice{4 + (4 + 100 * 1024) + 1000});
  writer.Open();
  writer.WriteRecord(Payload(100 * 1024, 1));
  EXPECT_FALSE(writer.LastError());
  writer.WriteRecord(Payload(100 * 1024, 2));  // must not throw
  ExpectRethrowsIoError(writer.LastError());
  writer.WriteRecord(Payload(1, 3));  // ignored after the failure
  EXPECT_EQ(writer.RecordCount(), 1);

  // Opening again first closes the failed take, which raises its error and opens nothing new.
  EXPECT_THROW(writer.Open(), IoError);
  EXPECT_TRUE(writer.IsClosed());
  PacketStoreReader<Bytes> reader(path, Identity);
  ASSERT_EQ(reader.Count(), 1);
  EXPECT_EQ(reader.GetRecord(0).Bytes, Payload(100 * 1024, 1));

  // The next open starts cleanly.
  writer.SetRawWrite(nullptr);
  writer.Open();
  EXPECT_FALSE(writer.LastError());
  writer.Close();
  EXPECT_EQ(ReadFileBytes(path), StoreImage(0, {}));
}

TEST(PacketStoreWriterTest, OversizedRecordIsRefusedWithoutLosingTheBufferedOnes) {
  ScratchFolder folder;
  const std::string path = folder.File("store.bin");
  PacketStoreWriter writer(path);
  writer.Open();
  writer.WriteRecord(Payload(3, 1));
  writer.WriteRecord(Payload(4, 2));
  // A length that does not fit the int32 length field; its bytes are never read.
  const std::uint8_t byte = 0;
  // 2^31 is one more than the largest int32, 2147483647. The span claims that length over a single
  // byte, so the size has to be refused before anything reads through it.
  writer.WriteRecord(std::span<const std::uint8_t>(&byte, std::size_t{1} << 31));
  ExpectRethrowsIoError(writer.LastError());
  EXPECT_EQ(writer.RecordCount(), 2);
  EXPECT_THROW(writer.Close(), IoError);
  // Close raises the held error but still finishes the file, with both earlier records and a count
  // of 2.
  EXPECT_EQ(ReadFileBytes(path), StoreImage(2, {Payload(3, 1), Payload(4, 2)}));
}

TEST(PacketStoreWriterTest, ReceivingThreadWritesWhileMainThreadOpensAndCloses) {
  ScratchFolder folder;
  const std::string path = folder.File("store.bin");
  PacketStoreWriter writer(path);
  std::atomic<bool> stop{false};
  std::thread receiver([&] {
    // Sizes run from 1 to 40, so no payload is empty and its first byte is there to identify the
    // seed.
    std::uint8_t seed = 0;
    while (!stop.load()) writer.WriteRecord(Payload(1 + seed % 40, seed)), ++seed;
  });
  for (int take = 0; take < 30; ++take) {
    writer.Open();
    std::this_thread::yield();
    writer.Close();
    // Stable although the receiver keeps calling WriteRecord, because writes are ignored between
    // Close and the next Open.
    const std::int32_t count = writer.RecordCount();
    PacketStoreReader<Bytes> reader(path, Identity);
    EXPECT_EQ(reader.Count(), count);
    for (const auto& record : reader.Records()) {
      ASSERT_FALSE(record.Bytes.empty());
      // Each payload is Payload(size, seed): its bytes follow from its first byte.
      EXPECT_EQ(record.Bytes, Payload(record.Bytes.size(), record.Bytes[0]));
    }
  }
  // The receiver loops until it sees the flag, so the flag must be set before join. The thread
  // refers to the writer and the flag, so it has to end before they go out of scope.
  stop.store(true);
  receiver.join();
}

}  // namespace
}  // namespace appweave
