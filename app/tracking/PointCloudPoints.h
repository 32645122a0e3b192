// Scene positions of a PointCloudFrame: int16 x, y, z records of 8 bytes, divided by the frame's
// scale, x negated into the engine's handedness. Only whole records actually present are read,
// however large point_count claims to be.
#pragma once

#include <vector>

#include "app/tracking/proto/point_cloud.pb.h"

namespace appweave {

struct PointCloudPoint {
  float X = 0.0f;
  float Y = 0.0f;
  float Z = 0.0f;
};

// Returns min(point_count, packed bytes / 8) points; none when scale is 0 or not finite.
std::vector<PointCloudPoint> DecodePointCloud(const link::PointCloudFrame& frame);

}  // namespace appweave
