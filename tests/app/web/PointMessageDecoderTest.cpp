/*
 * Checks how a packed point message turns into positions in metres and when it is refused. Record
 * builds the 8-byte records and Message joins them with a count and a scale, so a test can make
 * the announced count and the actual bytes disagree. DecodePointMessage answers with an optional:
 * empty when the bytes cannot hold the announced records, otherwise a list of exactly that many
 * points. The tests share no state.
 */
#include "app/web/PointMessageDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>

namespace appweave {
namespace {

constexpr float kTolMetres = 1e-6f;

// One 8-byte record: x, y, z as little-endian int16 and the two unread bytes.
std::string Record(std::int16_t x, std::int16_t y, std::int16_t z, std::uint16_t unread = 0) {
  std::string r;
  // The values are made unsigned first so that the shift below brings in zeros: -200 becomes
  // 0xFF38 and is written as 38 FF.
  for (const auto v : {static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(z), unread}) {
    r.push_back(static_cast<char>(v & 0xff));
    r.push_back(static_cast<char>(v >> 8));
  }
  return r;
}

link::PointCloudFrame Message(std::uint32_t count, float scale, const std::string& packed) {
  link::PointCloudFrame m;
  m.set_point_count(count);
  m.set_scale(scale);
  m.set_packed_data(packed);
  return m;
}

void ExpectPoint(const engine::Vector3& p, float x, float y, float z) {
  EXPECT_NEAR(p.x, x, kTolMetres);
  EXPECT_NEAR(p.y, y, kTolMetres);
  EXPECT_NEAR(p.z, z, kTolMetres);
}

TEST(PointMessageDecoderTest, RecordsAreDividedByTheScaleWithXMirrored) {
  // The second record holds both ends of the int16 range. Mirroring -32768 gives 32768, which does
  // not fit an int16, so the sign has to change after the conversion to float: the result is
  // 327.68.
  const auto points = DecodePointMessage(
      Message(3, 100.0f, Record(100, -200, 300) + Record(-32768, 32767, 0) + Record(1, 2, 3)));
  ASSERT_TRUE(points.has_value());
  ASSERT_EQ(points->size(), 3u);
  ExpectPoint((*points)[0], -1.0f, -2.0f, 3.0f);
  ExpectPoint((*points)[1], 327.68f, 327.67f, 0.0f);
  ExpectPoint((*points)[2], -0.01f, 0.02f, 0.03f);
}

TEST(PointMessageDecoderTest, UnreadBytesAndBytesAfterTheLastRecordChangeNothing) {
  // With a scale of 4 the quotients are exact in float (8 / 4 mirrored is -2), so the two results
  // can be compared for equality.
  const auto plain = DecodePointMessage(Message(2, 4.0f, Record(8, 12, -16) + Record(4, 0, 2)));
  // The text at the end is 8 bytes long, a whole record's worth. Still two points come out,
  // because the count decides how many records are read, not the length of the data.
  const auto noisy =
      DecodePointMessage(Message(2, 4.0f, Record(8, 12, -16, 0xffff) + Record(4, 0, 2, 0x1234) + "trailing"));
  ASSERT_TRUE(plain && noisy);
  ASSERT_EQ(noisy->size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ((*plain)[i], (*noisy)[i]) << i;
  ExpectPoint((*noisy)[0], -2.0f, 3.0f, -4.0f);
}

TEST(PointMessageDecoderTest, AScaleOfZeroIsUsedAsItComes) {
  // The division follows the float rules: 100 / 0 is infinity and mirrored to minus infinity, -200
  // / 0 is minus infinity, and 0 / 0 is not a number. The message is accepted all the same.
  const auto points = DecodePointMessage(Message(1, 0.0f, Record(100, -200, 0)));
  ASSERT_TRUE(points && points->size() == 1u);
  EXPECT_EQ((*points)[0].x, -std::numeric_limits<float>::infinity());
  EXPECT_EQ((*points)[0].y, -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan((*points)[0].z));
}

TEST(PointMessageDecoderTest, MessagesTooShortForTheirCountAreRefused) {
  struct Case {
    const char* name;
    std::uint32_t count;
    std::size_t bytes;
    bool accepted;
  };
  // The bytes must cover count times 8, the unread pair of the last record included: two points
  // need 16, and 14 are refused although all six coordinates are there.
  const Case cases[] = {
      {"no points, no bytes", 0, 0, true},
      {"exact", 2, 16, true},
      {"one byte short of the last record", 2, 15, false},
      {"the unread bytes of the last record missing", 2, 14, false},
      {"no bytes", 1, 0, false},
      // 32 GB announced: refused before anything the size of the count is allocated.
      {"four billion points", 4'000'000'000u, 64, false},
      {"the largest count", std::numeric_limits<std::uint32_t>::max(), 8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto points = DecodePointMessage(Message(c.count, 1.0f, std::string(c.bytes, '\x01')));
    ASSERT_EQ(points.has_value(), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(points->size(), c.count);
    }
  }
}

}  // namespace
}  // namespace appweave
