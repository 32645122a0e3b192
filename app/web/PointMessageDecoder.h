// The point message of the tracking service's auxiliary stream: point_count records of 8 bytes in
// packed_data, each x, y, z as little-endian int16 followed by 2 bytes that are not read. A point
// is (-x, y, z) / scale in the engine's frame (the service's x mirrored, as everywhere in its
// data). The scale is used as it comes: a scale of 0 gives infinite or undefined coordinates,
// which are kept. Any thread; no state.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "app/tracking/proto/point_cloud.pb.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

inline constexpr std::size_t kPointRecordBytes = 8;

// The points of message, in record order; nullopt, before anything is allocated, when
// packed_data holds fewer than 8 bytes for some announced point. Bytes after the last announced
// record are ignored.
std::optional<std::vector<engine::Vector3>> DecodePointMessage(const link::PointCloudFrame& message);

}  // namespace appweave
