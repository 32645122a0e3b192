/*
 * Turns packed integer records into scaled float positions, trusting the length of the data over
 * the announced count.
 */
#include "app/tracking/PointCloudPoints.h"

#include <cmath>
#include <cstdint>

namespace appweave {
namespace {

// Going through unsigned char stops a negative char from spreading its sign into the other byte:
// 0x18, 0xFC gives 0xFC18, which is -1000.
float ReadInt16(const std::string& data, std::size_t at) {
  const auto lo = static_cast<std::uint16_t>(static_cast<unsigned char>(data[at]));
  const auto hi = static_cast<std::uint16_t>(static_cast<unsigned char>(data[at + 1]));
  return static_cast<float>(static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8))));
}

}  // namespace

std::vector<PointCloudPoint> DecodePointCloud(const link::PointCloudFrame& frame) {
  std::vector<PointCloudPoint> points;
  const float scale = frame.scale();
  if (scale == 0.0f || !std::isfinite(scale)) return points;
  const std::string& data = frame.packed_data();
  // Integer division drops a partial record: 20 bytes hold 2. The last two bytes of each record
  // are not read.
  const std::size_t present = data.size() / 8u;
  const std::size_t count = std::min<std::size_t>(frame.point_count(), present);
  points.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = i * 8u;  // at + 6 <= data.size() because i < data.size() / 8
    points.push_back({-ReadInt16(data, at) / scale, ReadInt16(data, at + 2) / scale,
                      ReadInt16(data, at + 4) / scale});
  }
  return points;
}

}  // namespace appweave
