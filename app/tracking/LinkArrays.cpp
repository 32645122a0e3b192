/*
 * Decodes packed 32-bit floats from the byte strings of link messages into numbers, points and
 * contour parts. All readers go through ReadFloatAt, which checks no bounds, so each first works
 * out how many whole records the string holds. Trailing bytes that do not fill a record are
 * ignored.
 */
#include "app/tracking/LinkArrays.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace appweave {

// Needs at + 4 <= bytes.size(). Assembling the bits by shifts reads little-endian data on any
// host: 00 00 80 3F becomes 0x3F800000, which is 1.0. The unsigned char cast prevents sign
// extension of bytes from 0x80 up.
float ReadFloatAt(const std::string& bytes, std::size_t at) {
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  }
  return std::bit_cast<float>(bits);
}

std::vector<float> ReadFloatArray(const std::string& bytes) {
  std::vector<float> out(bytes.size() / 4u);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = ReadFloatAt(bytes, 4u * i);
  return out;
}

std::optional<std::array<float, 4>> ReadBbox(const std::string& bytes) {
  if (bytes.size() < 16) return std::nullopt;
  return std::array<float, 4>{ReadFloatAt(bytes, 0), ReadFloatAt(bytes, 4), ReadFloatAt(bytes, 8),
                              ReadFloatAt(bytes, 12)};
}

std::vector<std::vector<LinkPoint2>> ReadContourParts(const link::ImageContour& contour) {
  const std::string& data = contour.contour_points();
  const std::size_t available = data.size() / 8u;  // whole (x, y) pairs present
  std::vector<std::uint64_t> sizes(contour.part_sizes().begin(), contour.part_sizes().end());
  // Without part sizes, the point count describes one single part.
  if (sizes.empty() && contour.point_count() > 0) sizes.push_back(contour.point_count());
  std::vector<std::vector<LinkPoint2>> parts;
  std::size_t next = 0;  // next unread pair; never beyond `available`
  for (std::uint64_t size : sizes) {
    if (next == available) break;  // announced parts beyond the data carry nothing
    // Clamping before the allocation keeps a huge announced size from reserving memory. With 10
    // pairs and sizes 6 and 8, the parts get 6 and 4 points.
    const std::size_t take =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, available - next));
    std::vector<LinkPoint2> part(take);
    for (std::size_t i = 0; i < take; ++i, ++next) {
      part[i] = {ReadFloatAt(data, 8u * next), ReadFloatAt(data, 8u * next + 4u)};
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

std::vector<LinkKeypoint> ReadKeypointTriples(const std::string& bytes) {
  std::vector<LinkKeypoint> out(bytes.size() / 12u);
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = {ReadFloatAt(bytes, 12u * i), ReadFloatAt(bytes, 12u * i + 4u), ReadFloatAt(bytes, 12u * i + 8u)};
  }
  return out;
}

std::vector<LinkPoint2> ReadKeypointPairs(const std::string& bytes) {
  std::vector<LinkPoint2> out(bytes.size() / 8u);
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = {ReadFloatAt(bytes, 8u * i), ReadFloatAt(bytes, 8u * i + 4u)};
  }
  return out;
}

// Records are 16 bytes apart but only three floats are used; the fourth is skipped and x changes
// sign. A 40-byte string gives two points.
std::vector<LinkPoint3> ReadEntryPoints(const std::string& bytes) {
  std::vector<LinkPoint3> out(bytes.size() / 16u);
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = {-ReadFloatAt(bytes, 16u * i), ReadFloatAt(bytes, 16u * i + 4u),
              ReadFloatAt(bytes, 16u * i + 8u)};
  }
  return out;
}

}  // namespace appweave
