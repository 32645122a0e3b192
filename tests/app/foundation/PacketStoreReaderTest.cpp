/*
 * Writes whole store files, valid and damaged, and checks what PacketStoreReader loads from them
 * and which error it raises. A store is a little-endian int32 count, then that many records, each
 * an int32 length followed by its payload. Constructing a reader loads the file at once and passes
 * each payload to the decoder, and Load() reads the same path again. The tests go from a table of
 * hand-made images through every truncation and seeded random damage to failures of arguments,
 * files and decoders.
 */
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "app/foundation/Errors.h"
#include "app/foundation/PacketStoreReader.h"
#include "tests/app/foundation/PacketStoreTestSupport.h"

namespace appweave {
namespace {

using test_support::AppendInt32Le;
using test_support::Payload;
using test_support::ScratchFolder;
using test_support::StoreImage;
using test_support::WriteFileBytes;
using Bytes = std::vector<std::uint8_t>;

// A decoder that copies the payload, so the message does not depend on how long the span stays
// valid.
Bytes Identity(std::span<const std::uint8_t> bytes) { return Bytes(bytes.begin(), bytes.end()); }

// kEndOfStream is for a file that ends where a count or length field is still due. kInvalidData is
// for a field whose value contradicts the file size, and for bytes left over at the end.
enum class Expect { kLoads, kInvalidData, kEndOfStream };

struct StoreCase {
  const char* name;
  Bytes image;
  Expect expect;
};

std::vector<StoreCase> StoreCases() {
  const Bytes r5 = Payload(5, 1), r0 = Payload(0, 2), r7 = Payload(7, 3);
  Bytes twoRecords = StoreImage(2, {r5, r7});
  // The count is first held against the file size, at 4 bytes per record. Count 2 with nothing
  // after it fails there. Count 3 with two records passes, since 20 bytes follow and 12 would do,
  // and then runs out at the third length field. For 0x7fffffff the product needs more than 32
  // bits: in an int32 it would wrap to -4 and look harmless.
  std::vector<StoreCase> cases = {
      {"empty store", StoreImage(0, {}), Expect::kLoads},
      {"five zero seven", StoreImage(3, {r5, r0, r7}), Expect::kLoads},
      {"zero-byte file", {}, Expect::kEndOfStream},
      {"half a count", {1, 0}, Expect::kEndOfStream},
      {"negative count", StoreImage(-1, {}), Expect::kInvalidData},
      {"count far beyond the file", StoreImage(0x7fffffff, {r5}), Expect::kInvalidData},
      {"count one beyond the length fields", StoreImage(2, {}), Expect::kInvalidData},
      {"count 3, two complete records", StoreImage(3, {r5, r7}), Expect::kEndOfStream},
      {"count 1, two records", StoreImage(1, {r5, r7}), Expect::kInvalidData},
      {"store still open in a writer", StoreImage(0, {r5}), Expect::kInvalidData},
      {"one trailing byte", StoreImage(1, {r5}), Expect::kInvalidData},
  };
  // Changes the last entry of the table, so "one trailing byte" has to stay last there.
  cases.back().image.push_back(0);

  Bytes cutShort = twoRecords;
  // The length field still says 7 while 6 bytes remain, so this is a contradiction and not an end
  // of stream.
  cutShort.pop_back();
  cases.push_back({"last record cut short", cutShort, Expect::kInvalidData});

  Bytes negativeLength;
  AppendInt32Le(negativeLength, 1);
  AppendInt32Le(negativeLength, -5);
  // Bytes follow the length, so its sign is what has to be rejected, not a lack of data.
  AppendInt32Le(negativeLength, 0);
  AppendInt32Le(negativeLength, 0);
  cases.push_back({"negative record length", negativeLength, Expect::kInvalidData});

  Bytes hugeLength;
  AppendInt32Le(hugeLength, 1);
  // Claims almost 2 GiB where 16 bytes follow.
  AppendInt32Le(hugeLength, 0x7ffffff0);
  hugeLength.insert(hugeLength.end(), 16, 0);
  cases.push_back({"record length far beyond the file", hugeLength, Expect::kInvalidData});
  return cases;
}

TEST(PacketStoreReaderTest, AcceptsValidStoresAndRejectsEveryMalformedOne) {
  ScratchFolder folder;
  const std::string path = folder.File("store.bin");
  for (const StoreCase& c : StoreCases()) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(path, c.image);
    switch (c.expect) {
      case Expect::kLoads:
        EXPECT_NO_THROW(PacketStoreReader<Bytes>(path, Identity));
        break;
      case Expect::kInvalidData:
        EXPECT_THROW(PacketStoreReader<Bytes>(path, Identity), InvalidDataError);
        break;
      case Expect::kEndOfStream:
        EXPECT_THROW(PacketStoreReader<Bytes>(path, Identity), EndOfStreamError);
        break;
    }
  }
}

TEST(PacketStoreReaderTest, LoadsRecordsInOrderAndHandsEmptyPayloadsToTheDecoder) {
  ScratchFolder folder;
  const std::string path = folder.File("store.bin");
  const Bytes r5 = Payload(5, 1), r0 = Payload(0, 2), r7 = Payload(7, 3);
  WriteFileBytes(path, StoreImage(3, {r5, r0, r7}));

  std::vector<std::size_t> decodedSizes;
  // The message type is the payload size, which differs from the stored bytes, so a mix-up between
  // records and messages would show. The outer vector records the order of the calls.
  PacketStoreReader<std::size_t> reader(path, [&](std::span<const std::uint8_t> bytes) {
    decodedSizes.push_back(bytes.size());
    return bytes.size();
  });
  EXPECT_EQ(decodedSizes, (std::vector<std::size_t>{5, 0, 7}));
  // Stops the test here on a wrong count, as the lines below index three records.
  ASSERT_EQ(reader.Count(), 3);
  EXPECT_EQ(reader.GetRecord(0).Bytes, r5);
  EXPECT_TRUE(reader.GetRecord(1).Bytes.empty());
  EXPECT_EQ(reader.GetRecord(2).Bytes, r7);
  const auto view = reader.Messages();
  std::vector<std::size_t> messages(view.begin(), view.end());
  EXPECT_EQ(messages, (std::vector<std::size_t>{5, 0, 7}));

  // Just below the range, just past its end and far beyond it.
  for (std::int32_t bad : {-1, 3, 1 << 30}) {
    EXPECT_THROW(reader.GetRecord(bad), IndexError) << bad;
  }
}

TEST(PacketStoreReaderTest, EveryTruncationFailsCleanlyAndLeavesTheReaderCleared) {
  ScratchFolder folder;
  const std::string path = folder.File("store.bin");
  const Bytes full = StoreImage(3, {Payload(5, 1), Payload(0, 2), Payload(7, 3)});
  WriteFileBytes(path, full);
  PacketStoreReader<Bytes> reader(path, Identity);
  ASSERT_EQ(reader.Count(), 3);

  // The first round starts with three loaded records and shows that a failed load drops them.
  // Later rounds start empty and show that records read before the failure are not kept either.
  // The full image has 28 bytes, so the lengths run from 0 to 27.
  for (std::size_t length = 0; length < full.size(); ++length) {
    SCOPED_TRACE(length);
    WriteFileBytes(path, Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length)));
    try {
      reader.Load();
      ADD_FAILURE() << "a truncated store loaded";
    } catch (const InvalidDataError&) {
    } catch (const EndOfStreamError&) {
    }
    EXPECT_EQ(reader.Count(), 0);
    EXPECT_TRUE(reader.Records().empty());
  }
}

// Random damage to a valid store: every outcome is a clean load or one of the two format errors,
// never a crash, an out-of-range read or a huge allocation (the sanitizer build checks the last
// two).
TEST(PacketStoreReaderTest, RandomlyDamagedStoresLoadOrFailCleanly) {
  ScratchFolder folder;
  const std::string path = folder.File("store.bin");
  const Bytes valid = StoreImage(4, {Payload(6, 1), Payload(0, 2), Payload(9, 3), Payload(2, 4)});
  std::mt19937 random(20261217);  // fixed seed: the same damage on every run
  int loaded = 0, rejected = 0;
  for (int round = 0; round < 400; ++round) {
    Bytes damaged = valid;
    // One to three bytes are overwritten. A position can be hit twice or receive its old value, so
    // a round may leave the store unchanged.
    const int flips = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < flips; ++i) {
      damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
    }
    // About one round in four also cuts the file, to between 0 and 36 of its 37 bytes.
    if (random() % 4 == 0) damaged.resize(random() % damaged.size());
    WriteFileBytes(path, damaged);
    try {
      PacketStoreReader<Bytes> reader(path, Identity);
      // Starts with the count field, then adds each length field and payload. The undamaged store
      // gives 4 + 10 + 4 + 13 + 6 = 37.
      std::size_t total = 4;
      for (const auto& record : reader.Records()) total += 4 + record.Bytes.size();
      EXPECT_EQ(total, damaged.size());  // a store that loads accounts for every byte
      ++loaded;
    } catch (const InvalidDataError&) {
      ++rejected;
    } catch (const EndOfStreamError&) {
      ++rejected;
    }
  }
  // Damage that hits only payload bytes, 17 of the 37, still loads. Requiring both outcomes shows
  // that the rounds did not all take one path.
  EXPECT_GT(loaded, 0);
  EXPECT_GT(rejected, 0);
}

// A decoded message may be far larger than its smallest record (4 bytes), so a damaged count that
// still fits the file size must not reserve room for count messages up front: here that would be
// about 64 GB. The store is rejected after the records that really are there.
TEST(PacketStoreReaderTest, DamagedCountDoesNotReserveMemoryForMessagesThatAreNotThere) {
  struct LargeMessage {
    std::array<std::uint8_t, 64 * 1024> Data{};
  };
  ScratchFolder folder;
  const std::string path = folder.File("store.bin");
  const std::int32_t claimed = 1000000;
  Bytes image = StoreImage(claimed, {Payload(3, 1)});
  // The file becomes 4,000,004 bytes long, just what a million empty records would need, so the
  // count passes the size check.
  image.resize(4 + 4 * static_cast<std::size_t>(claimed), 0xFF);  // lengths of -1 after record 0
  WriteFileBytes(path, image);
  int decoded = 0;
  EXPECT_THROW(PacketStoreReader<LargeMessage>(path,
                                               [&](std::span<const std::uint8_t>) {
                                                 ++decoded;
                                                 return LargeMessage{};
                                               }),
               InvalidDataError);
  // Shows that the count was accepted and record 0 decoded, so the error came from the -1 length
  // after it.
  EXPECT_EQ(decoded, 1);
}

TEST(PacketStoreReaderTest, ArgumentFileAndDecoderFailures) {
  ScratchFolder folder;
  const std::string path = folder.File("store.bin");
  WriteFileBytes(path, StoreImage(2, {Payload(3, 1), Payload(3, 2)}));

  EXPECT_THROW(PacketStoreReader<Bytes>("", Identity), ArgumentMissingError);
  EXPECT_THROW(PacketStoreReader<Bytes>(path, nullptr), ArgumentMissingError);
  EXPECT_THROW(PacketStoreReader<Bytes>(folder.File("missing.bin"), Identity), IoError);
  // On Linux a directory can be opened for reading and fails only at the first read, so it takes
  // another path than a missing file.
  EXPECT_THROW(PacketStoreReader<Bytes>(folder.Path().string(), Identity), IoError);

  // Not derived from any exception class, so it can arrive here only if the reader lets the
  // decoder's own error through unchanged. It is thrown on the second call, when one record is
  // already decoded.
  struct DecodeFailure {};
  int calls = 0;
  EXPECT_THROW(PacketStoreReader<int>(path,
                                      [&](std::span<const std::uint8_t>) -> int {
                                        if (++calls == 2) throw DecodeFailure{};
                                        return calls;
                                      }),
               DecodeFailure);
}

}  // namespace
}  // namespace appweave
