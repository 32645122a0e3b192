/*
 * Checks how contour entries become point groups and how floats are read out of packed bytes. Two
 * helpers build the input: one packs floats into a byte string, the other wraps such a string, a
 * point count and group sizes into an entry. The tests pass entries to Append, then look at its
 * return value, the problem text and the stored groups.
 */
#include "app/viewport/render/ObservationReading.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace appweave {
namespace {

using engine::Vector2;

// Copies the floats' memory as it stands, four bytes each, so the byte order is the host's.
std::string Floats(const std::vector<float>& values) {
  std::string bytes(values.size() * 4, '\0');
  std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

link::ObjEntry ContourEntry(std::uint32_t id, std::uint32_t pointCount, const std::string& points,
                            const std::vector<std::uint32_t>& sizes) {
  link::ObjEntry entry;
  entry.set_obj_id(id);
  // Calling mutable_contour makes the contour present even when the count is 0, unlike in a
  // default entry.
  entry.mutable_contour()->set_point_count(pointCount);
  entry.mutable_contour()->set_contour_points(points);
  for (const std::uint32_t size : sizes) entry.mutable_contour()->add_part_sizes(size);
  return entry;
}

TEST(ContourGroupsTest, GroupsAreCutInOrderFromTheSharedPoints) {
  ContourGroups groups;
  std::string problem;
  // Sizes [3, 2]: points 0-2, then 3-4; the point count is not used for the cut.
  ASSERT_TRUE(groups.Append(ContourEntry(1, 5, Floats({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), {3, 2}), problem));
  // No sizes: one group of the point count; floats past it are ignored.
  ASSERT_TRUE(groups.Append(ContourEntry(2, 2, Floats({10, 11, 12, 13, 99}), {}), problem));
  ASSERT_EQ(groups.Groups().size(), 3u);
  EXPECT_EQ(std::vector<Vector2>(groups.PointsOf(groups.Groups()[0]).begin(), groups.PointsOf(groups.Groups()[0]).end()),
            (std::vector<Vector2>{{0, 1}, {2, 3}, {4, 5}}));
  EXPECT_EQ(std::vector<Vector2>(groups.PointsOf(groups.Groups()[1]).begin(), groups.PointsOf(groups.Groups()[1]).end()),
            (std::vector<Vector2>{{6, 7}, {8, 9}}));
  // The second Append adds to what the first stored, so its only group has index 2.
  EXPECT_EQ(std::vector<Vector2>(groups.PointsOf(groups.Groups()[2]).begin(), groups.PointsOf(groups.Groups()[2]).end()),
            (std::vector<Vector2>{{10, 11}, {12, 13}}));
  groups.Clear();
  EXPECT_TRUE(groups.Groups().empty());
  EXPECT_TRUE(groups.Points().empty());
}

// Each point takes two floats, so 4 points need 8 and 7 fail. In the wrapping case 4294967295 + 2
// would become 1 in 32 bits, needing just 2 of the 6 floats.
TEST(ContourGroupsTest, SetsWithTooFewFloatsAreNamedAndSkipped) {
  struct Case {
    const char* what;
    link::ObjEntry entry;
    const char* problem;
  };
  const Case cases[] = {
      {"4 points, 7 floats", ContourEntry(7, 4, Floats({0, 0, 1, 0, 1, 1, 0}), {}),
       "Contour of object 7 skipped: points 4, floats 7, group sizes []"},
      // Summed in 32 bits the sizes would wrap to 1 point and pass.
      {"sizes past 32 bits", ContourEntry(8, 3, Floats({0, 0, 1, 1, 2, 2}), {0xFFFFFFFFu, 2u}),
       "Contour of object 8 skipped: points 3, floats 6, group sizes [4294967295, 2]"},
      // Bytes that do not fill a whole float are not read.
      {"a partial float", ContourEntry(9, 1, "abc", {}), "Contour of object 9 skipped: points 1, floats 0, group sizes []"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new object per case, so an empty group list shows that this entry added nothing.
    ContourGroups groups;
    std::string problem;
    EXPECT_FALSE(groups.Append(c.entry, problem));
    EXPECT_EQ(problem, c.problem);
    EXPECT_TRUE(groups.Groups().empty());
  }
}

// Nothing to draw is not a failure: Append returns true here, even though size 2 fits the four
// floats.
TEST(ContourGroupsTest, AbsentSetsAndNoPointsAddNothing) {
  ContourGroups groups;
  std::string problem;
  EXPECT_TRUE(groups.Append(link::ObjEntry(), problem));
  EXPECT_TRUE(groups.Append(ContourEntry(3, 0, Floats({1, 2, 3, 4}), {2}), problem)) << "a point count below 1 skips";
  EXPECT_TRUE(groups.Groups().empty());
}

TEST(PackedFloatTest, ReadsLittleEndianValuesAtAnyAlignment) {
  // The leading byte shifts the floats off the string's start; the index then counts whole floats,
  // so 1 reads bytes 4 to 7 of the view.
  std::string bytes = "x" + Floats({1.5f, -2.25f});
  EXPECT_EQ(PackedFloatAt(std::string_view(bytes).substr(1), 0), 1.5f);
  EXPECT_EQ(PackedFloatAt(std::string_view(bytes).substr(1), 1), -2.25f);
}

}  // namespace
}  // namespace appweave
