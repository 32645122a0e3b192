/*
 * Writes records through the typed writer, then reads the file back with a plain byte reader to
 * check the path, the record count and the contents.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include "app/foundation/PacketStoreReader.h"
#include "app/foundation/TypedPacketStoreWriter.h"
#include "tests/app/foundation/PacketStoreTestSupport.h"

namespace appweave {
namespace {

// The name constant decides the file name, here "SampleItem.packets.bin".
struct SampleItem {
  static constexpr const char* kPacketTypeName = "SampleItem";
  std::vector<std::uint8_t> bytes;
};

// The span borrows the item's bytes, so the item must outlive its use.
std::span<const std::uint8_t> Encode(const SampleItem& item) { return item.bytes; }

TEST(TypedPacketStoreWriterTest, WritesItsTypeStoreInThePrivateTemporaryFolder) {
  test_support::ScratchFolder folder;
  ::setenv("STUDIO_TEMPORARY_CACHE_PATH", folder.Path().c_str(), 1);

  TypedPacketStoreWriter<SampleItem> writer(&Encode);
  EXPECT_EQ(writer.Path(), folder.File("SampleItem.packets.bin"));
  writer.Open();
  writer.Write(SampleItem{{1, 2, 3}});
  // An empty payload still has to count as a record.
  writer.Write(SampleItem{{}});
  writer.Close();

  PacketStoreReader<std::vector<std::uint8_t>> reader(
      writer.Path(), [](std::span<const std::uint8_t> b) {
        return std::vector<std::uint8_t>(b.begin(), b.end());
      });
  ASSERT_EQ(reader.Count(), 2);
  EXPECT_EQ(reader.GetRecord(0).Bytes, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_TRUE(reader.GetRecord(1).Bytes.empty());

  // A null encoder is refused at construction, before any file is opened.
  EXPECT_THROW(TypedPacketStoreWriter<SampleItem>(nullptr), ArgumentMissingError);
}

}  // namespace
}  // namespace appweave
