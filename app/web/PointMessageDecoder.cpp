/*
 * Checks that the packed bytes cover the announced points, then converts each record to a scaled,
 * x-mirrored vector.
 */
#include "app/web/PointMessageDecoder.h"

#include <cstdint>
#include <span>
#include <string>

#include "app/tracking/ByteReader.h"

namespace appweave {
namespace {

// The cast through int16_t restores the sign: the bytes FE FF read as 65534 and become -2.
float Int16At(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<float>(static_cast<std::int16_t>(byte_reader::U16(bytes, at)));
}

}  // namespace

std::optional<std::vector<engine::Vector3>> DecodePointMessage(const link::PointCloudFrame& message) {
  const std::string& packed = message.packed_data();
  // 64-bit: 8 bytes for each of up to 2^32 - 1 announced points fits without wrapping.
  const std::uint64_t count = message.point_count();
  // Three points need 24 bytes, so 23 are refused; zero points pass even with no data and give an
  // empty list.
  if (count * kPointRecordBytes > packed.size()) return std::nullopt;
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(packed.data()), packed.size());
  const float scale = message.scale();
  std::vector<engine::Vector3> points(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::size_t at = i * kPointRecordBytes;
    // Raw (100, -50, 200) with scale 100 gives (-1, -0.5, 2). The minus applies to the float, so
    // -32768 mirrors to 32768 without overflow.
    points[i] = engine::Vector3(-Int16At(bytes, at) / scale, Int16At(bytes, at + 2) / scale,
                                Int16At(bytes, at + 4) / scale);
  }
  return points;
}

}  // namespace appweave
