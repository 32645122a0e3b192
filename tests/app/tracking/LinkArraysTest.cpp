// Array fields of the object stream read back by element, with counts and part sizes from the
// sender bounded by the bytes present.
#include <gtest/gtest.h>

#include <bit>
#include <limits>

#include "app/tracking/LinkArrays.h"

namespace appweave {
namespace {

// Writes each float's bit pattern low byte first by shifting, so the test data has the same bytes
// on a host of either byte order. 1.0f is 0x3f800000 and becomes 00 00 80 3f.
std::string Floats(std::initializer_list<float> values) {
  std::string out;
  for (float v : values) {
    const auto bits = std::bit_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(bits >> (8 * i)));
  }
  return out;
}

// Reduces the parts to their point counts, so a table row can state its whole result as a short
// list.
std::vector<std::size_t> PartSizes(const link::ImageContour& contour) {
  std::vector<std::size_t> sizes;
  for (const auto& part : ReadContourParts(contour)) sizes.push_back(part.size());
  return sizes;
}

TEST(LinkArraysTest, ContourPartsAreBoundedByThePointsPresent) {
  const std::string fivePoints = Floats({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  struct Case {
    const char* name;
    std::uint32_t pointCount;
    std::vector<std::uint32_t> partSizes;
    std::string data;
    std::vector<std::size_t> expected;
  } cases[] = {
      {"no contour", 0, {}, fivePoints, {}},
      {"point count", 5, {}, fivePoints, {5}},
      {"parts", 99, {2, 3}, fivePoints, {2, 3}},
      {"huge point count", 0xffffffffu, {}, fivePoints, {5}},
      {"huge part", 0, {2, 0xffffffffu, 7}, fivePoints, {2, 3}},
      {"half a pair at the end", 3, {}, fivePoints.substr(0, 20), {2}},
      {"no data", 0, {4, 4}, "", {}},
  };
  // A non-empty size list overrides the point count, which is why 99 has no effect. Sizes are
  // clipped in order: of five points, 2 are taken, 0xffffffff gets the 3 left, and 7 finds none
  // and adds no part. Twenty bytes hold two and a half pairs, so two points.
  for (const Case& c : cases) {
    link::ImageContour contour;
    contour.set_point_count(c.pointCount);
    for (std::uint32_t size : c.partSizes) contour.add_part_sizes(size);
    contour.set_contour_points(c.data);
    EXPECT_EQ(PartSizes(contour), c.expected) << c.name;
  }
  link::ImageContour contour;
  contour.add_part_sizes(2);
  contour.add_part_sizes(3);
  contour.set_contour_points(fivePoints);
  const auto parts = ReadContourParts(contour);
  // Part 1 starts after the two points of part 0, at float 4, and its third point is the pair 8,
  // 9.
  EXPECT_EQ(parts[1][0].X, 4.0f);
  EXPECT_EQ(parts[1][2].Y, 9.0f);
}

TEST(LinkArraysTest, ElementCountsFollowFromTheByteLength) {
  const std::string bytes = Floats({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + "xy";  // 42 bytes
  EXPECT_EQ(ReadFloatArray(bytes).size(), 10u);
  EXPECT_EQ(ReadKeypointTriples(bytes).size(), 3u);
  EXPECT_EQ(ReadKeypointPairs(bytes).size(), 5u);
  const auto points = ReadEntryPoints(bytes);  // 40 bytes of points: two, the rest ignored
  ASSERT_EQ(points.size(), 2u);
  // Entries are 16 bytes apart, so entry 1 starts at the fifth float: 5, 6, 7. X comes back
  // negated and Z as sent.
  EXPECT_EQ(points[1].X, -5.0f);
  EXPECT_EQ(points[1].Z, 7.0f);
  // A box needs four floats, 16 bytes; one byte less gives no box rather than a partly filled one.
  EXPECT_FALSE(ReadBbox(bytes.substr(0, 15)));
  ASSERT_TRUE(ReadBbox(bytes));
  EXPECT_EQ((*ReadBbox(bytes))[3], 4.0f);
  EXPECT_TRUE(ReadFloatArray("abc").empty());
}

}  // namespace
}  // namespace appweave
