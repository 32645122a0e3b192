// Entry point for the view overlays' reading of an object frame: every entry's contour groups
// (counts from the bytes present, group sizes summed in 64 bits), each group ear-clipped whatever
// its size (the clipping's ear tests are bounded by a multiple of its points), and the
// keypoint arrays read by index. An accepted contour set's groups hold exactly their sizes, all
// within the floats present; a refused one adds nothing; n points clip into n - 2 triangles of
// their own indices.
#include <cstdint>
#include <string>
#include <vector>

#include "app/tracking/proto/objs_frame.pb.h"
#include "app/viewport/render/ObservationReading.h"
#include "app/viewport/render/PolygonTriangulator.h"
#include "fuzz/FuzzSupport.h"

using fuzz_support::Require;

namespace {

void ReadAll(const std::string& bytes, std::size_t stride) {
  const std::size_t values = bytes.size() / stride * (stride / 4);
  float sum = 0.0f;
  for (std::size_t i = 0; i < values; ++i) sum += appweave::PackedFloatAt(bytes, i);
  (void)sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  appweave::link::ObjsFrame frame;
  if (!frame.ParseFromArray(data, static_cast<int>(size))) return 0;
  appweave::ContourGroups groups;
  appweave::PolygonTriangulator triangulator;
  std::vector<std::int32_t> triangles;
  std::string problem;
  for (const appweave::link::ObjEntry& entry : frame.objs()) {
    groups.Clear();
    const bool accepted = groups.Append(entry, problem);
    Require(accepted || groups.Groups().empty(), "a refused contour set added groups");
    std::size_t points = 0;
    for (const auto& group : groups.Groups()) {
      Require(group.First == points, "groups are not back to back");
      points += group.Count;
    }
    Require(points == groups.Points().size(), "group sizes differ from the points read");
    Require(points * 8 <= entry.contour().contour_points().size(), "points read past the floats present");
    for (const auto& group : groups.Groups()) {
      triangulator.Triangulate(groups.PointsOf(group), triangles);
      Require(triangles.size() == (group.Count >= 3 ? (group.Count - 2) * 3 : 0), "not n - 2 triangles");
      for (const std::int32_t i : triangles) {
        Require(i >= 0 && static_cast<std::size_t>(i) < group.Count, "a triangle index outside its group");
      }
    }
    ReadAll(entry.image_keypoints().keypoints(), 12);
    ReadAll(entry.group_a().keypoints(), 8);
    ReadAll(entry.group_b().keypoints(), 8);
  }
  return 0;
}
