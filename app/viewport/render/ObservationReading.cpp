/*
 * Unpacks the contour points of tracking entries into one flat point list, with groups that index
 * into it. Append first checks that the bytes can hold two floats for each announced point and
 * only then writes, so a refused entry leaves both lists as they were. The lists must be cleared
 * and grown together, because each group stores an offset into the points.
 */
#include "app/viewport/render/ObservationReading.h"

#include <bit>
#include <cstring>

#include "app/viewport/render/ViewportRenderValues.h"

namespace appweave {

namespace values = ViewportRenderValues;

float PackedFloatAt(std::string_view bytes, std::size_t i) {
  std::uint32_t bits = 0;
  // Copied rather than read through a float pointer, since the bytes may start at an address not
  // aligned for a float.
  std::memcpy(&bits, bytes.data() + 4 * i, sizeof bits);
  if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap32(bits);
  return std::bit_cast<float>(bits);
}

void ContourGroups::Clear() {
  points_.clear();
  groups_.clear();
}

bool ContourGroups::Append(const link::ObjEntry& entry, std::string& problem) {
  if (!entry.has_contour() || entry.contour().point_count() < 1) return true;
  const link::ImageContour& contour = entry.contour();
  const std::string_view bytes = contour.contour_points();
  const std::uint64_t floats = bytes.size() / 4;
  // Summed in 64 bits: uint32 sizes cannot wrap around to a small total.
  std::uint64_t total = 0;
  if (contour.part_sizes_size() > 0) {
    for (const std::uint32_t size : contour.part_sizes()) total += size;
  } else {
    total = contour.point_count();
  }
  // Sizes 3 and 2 need 10 floats, so 40 bytes pass; 39 bytes hold only 9 whole floats and are
  // refused.
  if (floats < 2 * total) {
    problem.assign(values::kContourShortLead);
    problem += std::to_string(entry.obj_id());
    problem += values::kContourShortPoints;
    problem += std::to_string(contour.point_count());
    problem += values::kContourShortFloats;
    problem += std::to_string(floats);
    problem += values::kContourShortSizes;
    for (int g = 0; g < contour.part_sizes_size(); ++g) {
      if (g > 0) problem += values::kContourSizeSeparator;
      problem += std::to_string(contour.part_sizes(g));
    }
    problem += values::kContourShortTail;
    return false;
  }
  // Every point read below lies within the 2 x total <= floats values present.
  std::size_t k = 0;
  const auto appendGroup = [&](std::uint64_t count) {
    // The offset is taken before the points go in: sizes 3 and 2 on empty lists give {0, 3} and
    // {3, 2}.
    groups_.push_back({points_.size(), static_cast<std::size_t>(count)});
    for (std::uint64_t j = 0; j < count; ++j, ++k) {
      points_.emplace_back(PackedFloatAt(bytes, 2 * k), PackedFloatAt(bytes, 2 * k + 1));
    }
  };
  if (contour.part_sizes_size() > 0) {
    for (const std::uint32_t size : contour.part_sizes()) appendGroup(size);
  } else {
    appendGroup(contour.point_count());
  }
  return true;
}

}  // namespace appweave
