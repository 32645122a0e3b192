/*
 * Checks how a range of records is cut out of a packet store into a new one, first through
 * TakeLoader::ExtractRange and then through DeviceStoreRangeCopier. The source records are decoded
 * to obtain a key, the range is given as two fractions, and the chosen records keep their store
 * order. The results are read back from the written file. The last test covers the small pair and
 * range helpers on their own, without files.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <limits>

#include "app/bridges/DeviceRecordEncoder.h"
#include "app/bridges/DeviceStoreRangeCopier.h"
#include "app/bridges/HandFrameCodec.h"
#include "app/bridges/Msk1Codec.h"
#include "app/core/TakeLoader.h"
#include "app/foundation/Errors.h"
#include "tests/app/bridges/DeviceTestSupport.h"

namespace appweave {
namespace {

using TakeLoader::IndexPair;

// Reduces a hand store to its message times in record order, which is enough to tell which records
// were copied and in what order.
std::vector<double> HandTimes(const std::string& path) {
  std::vector<double> times;
  PacketStoreReader<HandFrameMessage> reader(path, &HandFrameCodec::Decode);
  for (const auto& record : reader.Records()) times.push_back(record.Message.Time);
  return times;
}

// Each WriteHands call replaces hands.bin, so a test can run several stores in turn. An Extract
// call works on the contents written last.
class DeviceStoreRangeTest : public ::testing::Test {
 protected:
  // A hand store of messages at the times, at root-relative "hands.bin".
  void WriteHands(const std::vector<double>& times) {
    std::vector<std::vector<std::uint8_t>> records;
    for (double t : times) records.push_back(HandFrameCodec::Encode(test_support::SampleHandMessage(t)));
    test_support::WriteStoreFile(workspace.PathOf("hands.bin"), records);
  }
  // Selects by message time and encodes the chosen messages again for the new store. The returned
  // path is that of the output, not of the source.
  std::string Extract(float r0, float r1, const std::string& relative = "hands.bin") {
    return TakeLoader::ExtractRange<HandFrameMessage>(
               relative, &HandFrameCodec::Decode, [](const IndexPair<HandFrameMessage>& p) { return p.Item.Time; },
               MakeDeviceRecordEncoder<HandFrameMessage, &HandFrameCodec::Encode>(), r0, r1)
        ->Path();
  }
  test_support::ScopedWorkspace workspace;
};

TEST_F(DeviceStoreRangeTest, SelectsTheFractionOfTheKeySpan) {
  // The keys span 0 to 100, so 0.25 to 0.5 means times 25 to 50 with both ends included: 30, 40
  // and 50. Fractions in reverse order select nothing.
  WriteHands({0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
  EXPECT_EQ(HandTimes(Extract(0.25f, 0.5f)), (std::vector<double>{30, 40, 50}));
  EXPECT_EQ(HandTimes(Extract(0.75f, 0.25f)), std::vector<double>{});
  EXPECT_EQ(HandTimes(Extract(0.0f, 1.0f)).size(), 11u);

  WriteHands({5, 3, 5, 4});  // store order kept, equal keys included
  EXPECT_EQ(HandTimes(Extract(0.0f, 1.0f)), (std::vector<double>{5, 3, 5, 4}));
  // With equal keys the span is zero, so both limits come out as 7 and each record is in range,
  // whatever the fractions.
  WriteHands({7, 7, 7});
  EXPECT_EQ(HandTimes(Extract(0.9f, 0.95f)), (std::vector<double>{7, 7, 7}));
  WriteHands({});
  EXPECT_EQ(HandTimes(Extract(0.0f, 1.0f)), std::vector<double>{});
  EXPECT_EQ(HandTimes(Extract(0.0f, 1.0f, "")), std::vector<double>{});
}

TEST_F(DeviceStoreRangeTest, RefusesPathsLeavingTheWorkspaceAndPassesReadErrors) {
  for (const char* path : {"../hands.bin", "/tmp/hands.bin", "a/../../hands.bin"}) {
    EXPECT_THROW(Extract(0.0f, 1.0f, path), InvalidDataError) << path;
  }
  // A missing source is an error for the caller here, whereas HandBridge::LoadTrack replaces it
  // with an identity track.
  EXPECT_THROW(Extract(0.0f, 1.0f, "missing.bin"), IoError);
  test_support::WriteStoreFile(workspace.PathOf("bad.bin"), {{1, 2, 3}});
  EXPECT_THROW(Extract(0.0f, 1.0f, "bad.bin"), EndOfStreamError);  // a record shorter than a magic
}

TEST_F(DeviceStoreRangeTest, CopierWritesIntoTheOutputFolderByFileKind) {
  WriteHands({0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
  std::vector<std::vector<std::uint8_t>> gloves;
  for (std::uint64_t stamp : {100u, 200u, 300u}) gloves.push_back(Msk1Codec::Encode(test_support::SampleGloveMessage(stamp)));
  test_support::WriteStoreFile(workspace.PathOf("gloves.bin"), gloves);
  const std::string out = workspace.PathOf("out");
  std::filesystem::create_directories(out);
  DeviceStoreRangeCopier copier;
  const std::string hands = copier.CopyRange(workspace.Get(), 4, "hands.bin", 0.25f, 0.5f, out, RangeRule::Time);
  EXPECT_EQ(std::filesystem::path(hands).parent_path(), std::filesystem::path(out));
  EXPECT_EQ(HandTimes(hands), (std::vector<double>{30, 40, 50}));
  // By frames: of 11 records, floor(2.75) = 2 up to floor(5.5) = 5, not included.
  const std::string byFrames = copier.CopyRange(workspace.Get(), 4, "hands.bin", 0.25f, 0.5f, out, RangeRule::Frames);
  EXPECT_EQ(HandTimes(byFrames), (std::vector<double>{20, 30, 40}));
  // The number is a file kind, not a bridge kind: 3 means glove records here, while the bridge
  // factory makes a RokokoBridge for 3. The stamps span 100 to 300, so the upper half starts at
  // 200 and two records remain.
  const std::string glove = copier.CopyRange(workspace.Get(), 3, "gloves.bin", 0.5f, 1.0f, out, RangeRule::Time);
  EXPECT_EQ(PacketStoreReader<GloveFrameMessage>(glove, &Msk1Codec::Decode).Count(), 2);
  // Kind 1 has no device store to copy, so it is refused even though the file exists.
  EXPECT_THROW(copier.CopyRange(workspace.Get(), 1, "hands.bin", 0.0f, 1.0f, out, RangeRule::Time), InvalidDataError);
}

struct Quaternion4 {
  float x, y, z, w;  // 16 bytes
};

struct Wide {
  std::array<double, 16> Values{};  // 128 bytes
};

// Items of three shapes, a shared pointer, 16 bytes and 128 bytes, must come back from a pair
// unchanged.
TEST(TakeLoaderPairs, PairsKeysAndInclusiveRanges) {
  const auto shared = std::make_shared<int>(4);
  EXPECT_EQ(TakeLoader::PairItem(TakeLoader::MakeIndexPair(shared, 3)), shared);
  EXPECT_EQ(TakeLoader::PairItem(TakeLoader::MakeIndexPair(Quaternion4{1, 2, 3, 4}, 0)).w, 4.0f);
  Wide wide;
  // Only the last element is set, so a copy that stopped short would be noticed.
  wide.Values[15] = 9.0;
  EXPECT_EQ(TakeLoader::PairItem(TakeLoader::MakeIndexPair(wide, 1)).Values[15], 9.0);

  const TakeLoader::RangeHolder<double> range{1.0, 2.0, {[](const IndexPair<double>& p) { return p.Item; }}};
  EXPECT_TRUE(range.InRange({1.0, 0}));
  EXPECT_TRUE(range.InRange({2.0, 0}));
  EXPECT_FALSE(range.InRange({2.5, 0}));
  // Comparisons with NaN are false, so the check has to ask whether a key lies inside the limits;
  // asking whether it lies outside would let NaN through.
  EXPECT_FALSE(range.InRange({std::numeric_limits<double>::quiet_NaN(), 0}));
}

}  // namespace
}  // namespace appweave
