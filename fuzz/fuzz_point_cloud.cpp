// Entry point for the point cloud decoder: the input is parsed as a PointCloudFrame and decoded.
// The decoder must return min(point_count, whole records) points, none for an unusable scale,
// each equal to its int16 record divided by the scale.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "app/tracking/PointCloudPoints.h"
#include "fuzz/FuzzSupport.h"

using fuzz_support::Int16At;
using fuzz_support::Require;
using fuzz_support::SameFloat;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  appweave::link::PointCloudFrame frame;
  if (!frame.ParseFromArray(data, static_cast<int>(size))) return 0;
  const auto points = appweave::DecodePointCloud(frame);

  const float scale = frame.scale();
  const std::string& packed = frame.packed_data();
  const std::size_t expected = scale == 0.0f || !std::isfinite(scale)
                                   ? 0
                                   : std::min<std::size_t>(frame.point_count(), packed.size() / 8);
  Require(points.size() == expected, "point count differs");
  for (std::size_t i = 0; i < points.size(); ++i) {
    Require(SameFloat(points[i].X, -Int16At(packed, 8 * i) / scale) &&
                SameFloat(points[i].Y, Int16At(packed, 8 * i + 2) / scale) &&
                SameFloat(points[i].Z, Int16At(packed, 8 * i + 4) / scale),
            "point value differs");
  }
  return 0;
}
