/*
 * Pins the byte layout of the device messages, so that stores already written stay readable. The
 * tests start with the shared string and array helpers, then check the exact bytes, sizes and
 * round trips of the RKV4, MSK1 and hand records. The last test runs all three decoders over the
 * same kinds of damage through a table of cases. The expected sizes are sums of field widths, so a
 * new, removed or reordered field shows up here.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "app/bridges/DeviceMessageCodec.h"
#include "app/bridges/HandFrameCodec.h"
#include "app/bridges/Msk1Codec.h"
#include "app/bridges/Rkv4Codec.h"
#include "app/foundation/Errors.h"
#include "tests/app/bridges/DeviceTestSupport.h"

namespace appweave {
namespace {

using test_support::Hex;
namespace codec = DeviceMessageCodec;

std::vector<std::uint8_t> Concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// A nullable string is a presence byte, a length and the text; an array begins with a four-byte
// little-endian count, where -1 means null. The expected bytes are therefore 1 + 2 + 5 + 4 + 4 =
// 16, and null and empty stay distinct in both forms.
TEST(DeviceMessageCodec, NullableStringsAndArraysHaveTheirFixedBytes) {
  DeviceMessageWriter w;
  codec::WriteNullableString(w, std::nullopt);
  codec::WriteNullableString(w, std::string());
  codec::WriteNullableString(w, std::string("abc"));
  codec::WriteIntArray(w, std::nullopt);
  codec::WriteIntArray(w, std::vector<std::int32_t>{});
  EXPECT_EQ(w.Bytes(), Hex({0x00, 0x01, 0x00, 0x01, 0x03, 0x61, 0x62, 0x63, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));

  // The reader moves forward with each call, so the reads must follow the order of the writes.
  DeviceMessageReader r(w.Bytes());
  EXPECT_EQ(codec::ReadNullableString(r), std::nullopt);
  EXPECT_EQ(codec::ReadNullableString(r), std::string());
  EXPECT_EQ(codec::ReadNullableString(r), std::string("abc"));
  EXPECT_EQ(codec::ReadIntArray(r), std::nullopt);  // -1 is null, not empty
  EXPECT_EQ(codec::ReadIntArray(r), std::vector<std::int32_t>{});
}

TEST(DeviceMessageCodec, LongStringsUseAVarintPrefixAndSixPrefixBytesFail) {
  DeviceMessageWriter w;
  const std::string text(300, 'x');
  w.WriteString(text);
  // The low seven bits of 300 are 44 (0x2C); with the continuation bit 0x80 they become 0xAC. The
  // remaining 300 / 128 = 2 fits the second byte, which has no continuation bit.
  EXPECT_EQ(w.Bytes()[0], 0xAC);  // 300 = 0b10'0101100
  EXPECT_EQ(w.Bytes()[1], 0x02);
  DeviceMessageReader r(w.Bytes());
  EXPECT_EQ(r.ReadString(), text);

  // Five groups of seven bits already cover a 32-bit length, so a prefix that runs on to a sixth
  // byte is malformed data, not a short stream.
  const auto sixBytes = Hex({0x80, 0x80, 0x80, 0x80, 0x80, 0x01});
  DeviceMessageReader bad(sixBytes);
  EXPECT_THROW(bad.ReadString(), InvalidDataError);
  // A length far beyond the data fails before anything is allocated for it.
  const auto huge = Hex({0xFF, 0xFF, 0xFF, 0xFF, 0x07, 'a'});
  // The prefix itself is valid and decodes to 2147483647, but one byte follows it, so the error is
  // the end of the stream.
  DeviceMessageReader past(huge);
  EXPECT_THROW(past.ReadString(), EndOfStreamError);
}

TEST(DeviceMessageCodec, CountsBelowMinusOneOrBeyondTheDataFail) {
  // The counts are -2, the lowest 32-bit value, 2147483647 and 2. The third times four bytes does
  // not fit in 32 bits, so the size check must not wrap. The last needs eight bytes and has four.
  for (const auto& bytes : {Hex({0xFE, 0xFF, 0xFF, 0xFF}), Hex({0x00, 0x00, 0x00, 0x80}),
                            Hex({0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4}), Hex({0x02, 0, 0, 0, 1, 2, 3, 4})}) {
    DeviceMessageReader r(bytes);
    EXPECT_THROW(codec::ReadIntArray(r), InvalidDataError);
  }
}

TEST(Rkv4Codec, EmptySceneIs28BytesAndNullActorParts20) {
  rokoko::RkvFrame frame;
  frame.FirstValue = 1.0f;
  const auto empty = Rkv4Codec::Encode(frame);
  // The 28 bytes are the magic (4), the two frame values (8), the scene time (4) and three null
  // counts of -1 (12) for actors, rigs and items. The bytes 0, 0, 0x80, 0x3F are 1.0f.
  EXPECT_EQ(empty, Concat({Hex({0x52, 0x4B, 0x56, 0x34, 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0}),
                           Hex({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})}));

  frame.Scene.Actors = std::vector<rokoko::RkvActor>{rokoko::RkvActor{}};
  const auto withActor = Rkv4Codec::Encode(frame);
  ASSERT_EQ(withActor.size(), 28u + 20u);
  // The actor starts at byte 20, after 16 bytes of header and the four-byte actor count. Its 20
  // bytes are a null name (1), null ids (4), the flags and two floats as 13 zero bytes, and the
  // absent body and weights (2).
  EXPECT_EQ(std::vector<std::uint8_t>(withActor.begin() + 20, withActor.begin() + 40),
            Hex({0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00}));
  const auto decoded = Rkv4Codec::Decode(withActor);
  ASSERT_TRUE(decoded->Scene.Actors);
  EXPECT_FALSE(decoded->Scene.Actors->front().Name);
  EXPECT_FALSE(decoded->Scene.Actors->front().Body);
  EXPECT_FALSE(decoded->Scene.Rigs);
}

TEST(Rkv4Codec, RichFrameRoundTripsWithNullEntriesAndFixedBlocks) {
  const auto frame = test_support::RichRkvFrame();
  const auto bytes = Rkv4Codec::Encode(std::shared_ptr<const rokoko::RkvFrame>(frame));
  const auto back = Rkv4Codec::Decode(bytes);
  // Encoding again and comparing bytes avoids comparing through shared pointers, but a member
  // ignored by both directions would pass unnoticed. The checks below therefore look at single
  // members of the decoded frame.
  EXPECT_EQ(Rkv4Codec::Encode(*back), bytes);
  ASSERT_TRUE(back->Scene.Rigs);
  ASSERT_EQ(back->Scene.Rigs->size(), 2u);
  EXPECT_EQ((*back->Scene.Rigs)[1], nullptr);
  EXPECT_EQ((*back->Scene.Items)[0], nullptr);
  EXPECT_EQ((*back->Scene.Rigs)[0]->Values->Names->at(1), std::nullopt);
  EXPECT_EQ(back->Scene.Actors->front().Body->Poses, frame->Scene.Actors->front().Body->Poses);
  EXPECT_EQ(back->Scene.Actors->front().Weights->Values[51], 0.75f);

  // A rig whose values hold two null arrays: present flag, then two -1 counts.
  rokoko::RkvFrame valuesOnly;
  auto rig = std::make_shared<rokoko::RkvRig>();
  rig->Joints = std::vector<rokoko::RkvJoint>{};
  rig->Values = std::make_shared<rokoko::RkvNamedValues>();
  valuesOnly.Scene.Rigs = std::vector<std::shared_ptr<rokoko::RkvRig>>{rig};
  const auto rigBytes = Rkv4Codec::Encode(valuesOnly);
  // The final four bytes are the null item count, so the nine before them are the rig's values:
  // one presence byte and two counts.
  EXPECT_EQ(std::vector<std::uint8_t>(rigBytes.end() - 13, rigBytes.end() - 4),
            Hex({0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(Msk1Codec, NullListIs16BytesAndStampKeepsAll64Bits) {
  GloveFrameMessage message;
  // Eight different bytes, so a swapped, dropped or narrowed part of the stamp shows in the
  // output, which is little-endian.
  message.Stamp = 0x0102030405060708ull;
  EXPECT_EQ(Msk1Codec::Encode(message),
            Hex({0x4D, 0x53, 0x4B, 0x31, 8, 7, 6, 5, 4, 3, 2, 1, 0xFF, 0xFF, 0xFF, 0xFF}));
  message.Skeletons = std::vector<glove::GloveSkeleton>{};
  const auto emptyList = Msk1Codec::Decode(Msk1Codec::Encode(message));
  ASSERT_TRUE(emptyList.Skeletons);
  EXPECT_TRUE(emptyList.Skeletons->empty());

  const GloveFrameMessage sample = test_support::SampleGloveMessage();
  const auto bytes = Msk1Codec::Encode(sample);
  // After the 16-byte header, the first skeleton has an id, a node count and one 44-byte node: a
  // four-byte id and ten floats. The second has just an id and a count.
  EXPECT_EQ(bytes.size(), 16u + (4 + 4 + 44) + (4 + 4));
  EXPECT_EQ(Msk1Codec::Decode(bytes), sample);
}

TEST(HandFrameCodec, FullMessageIs638BytesAndNullArrays94) {
  const HandFrameMessage full = test_support::SampleHandMessage(2.5);
  const auto bytes = HandFrameCodec::Encode(full);
  // The header takes 16 bytes and each hand 31 fixed bytes plus two counts, so null arrays give 16
  // + 2 * 39 = 94. Sixteen rotations of 16 bytes and sixteen flags add 272 per hand, which gives
  // 638.
  ASSERT_EQ(bytes.size(), 638u);
  EXPECT_EQ(Hex({bytes[0], bytes[1], bytes[2], bytes[3]}), Hex({0x44, 0x4E, 0x48, 0x51}));
  EXPECT_EQ(HandFrameCodec::Decode(bytes), full);

  HandFrameMessage bare;
  EXPECT_EQ(HandFrameCodec::Encode(bare).size(), 94u);
  HandFrameMessage uneven;  // the two arrays of a hand may differ in length
  uneven.SecondHand.JointRotations = std::vector<engine::Quaternion>(2, engine::Quaternion{0, 0, 0, 1});
  uneven.SecondHand.JointValid = std::vector<bool>{true, false, true};
  EXPECT_EQ(HandFrameCodec::Decode(HandFrameCodec::Encode(uneven)), uneven);
}

// Every decoder against the same malformed inputs.
struct DecoderCase {
  const char* name;
  std::function<void(std::span<const std::uint8_t>)> decode;
  std::vector<std::uint8_t> valid;
  std::size_t firstCountOffset;  // where an array count sits in valid
};

// The lambdas drop the decoded value, so three decoders with different results share one
// signature. The offsets skip what precedes the first count: 16 header bytes for RKV4, magic and
// stamp for MSK1, and the header plus 31 bytes of the first hand. Move them when a layout changes,
// or the bad counts land on other fields.
std::vector<DecoderCase> DecoderCases() {
  return {
      {"RKV4", [](auto b) { Rkv4Codec::Decode(b); },
       Rkv4Codec::Encode(*test_support::RichRkvFrame()), 16},
      {"MSK1", [](auto b) { Msk1Codec::Decode(b); }, Msk1Codec::Encode(test_support::SampleGloveMessage()), 12},
      {"hand", [](auto b) { HandFrameCodec::Decode(b); },
       HandFrameCodec::Encode(test_support::SampleHandMessage(1.0)), 16 + 31},
  };
}

TEST(DeviceDecoders, RejectEmptyReversedMagicBadCountsAndEveryTruncation) {
  for (const DecoderCase& c : DecoderCases()) {
    SCOPED_TRACE(c.name);
    // The undamaged message must decode first; otherwise the throws below would prove nothing
    // about the damage.
    ASSERT_NO_THROW(c.decode(c.valid));
    EXPECT_THROW(c.decode({}), InvalidDataError);

    auto reversed = c.valid;
    std::reverse(reversed.begin(), reversed.begin() + 4);
    EXPECT_THROW(c.decode(reversed), InvalidDataError);

    for (std::int32_t count : {-2, 0x7FFFFFFF}) {
      auto bad = c.valid;
      std::memcpy(bad.data() + c.firstCountOffset, &count, 4);
      EXPECT_THROW(c.decode(bad), InvalidDataError) << count;
    }

    for (std::size_t n = 1; n < c.valid.size(); ++n) {
      // A cut can surface as a short stream or as a count beyond the data, so the common base
      // AppError is expected here.
      EXPECT_THROW(c.decode(std::span(c.valid.data(), n)), AppError) << "length " << n;
    }
    // The magic alone fails at the first field; trailing bytes after a message are ignored.
    EXPECT_THROW(c.decode(std::span(c.valid.data(), 4)), EndOfStreamError);
    auto trailing = c.valid;
    trailing.insert(trailing.end(), {1, 2, 3});
    EXPECT_NO_THROW(c.decode(trailing));
  }
}

}  // namespace
}  // namespace appweave
