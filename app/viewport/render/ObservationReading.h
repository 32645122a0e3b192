// Reading the tracking service's 2D observations out of an object frame's entries for the view
// overlays, without allocating once the buffers are warm: the contour groups of every entry into
// one flat point list, and packed float values by index. Every count comes from the bytes present
// (whole values only) in 64-bit arithmetic, so an announced point count or group size can never
// make a read go past the data or size a buffer beyond what the data fills.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/tracking/proto/objs_frame.pb.h"
#include "platform/engine/math/Vector2.h"

namespace appweave {

// The little-endian float32 value at index i of packed bytes; i must be below bytes.size() / 4.
float PackedFloatAt(std::string_view bytes, std::size_t i);

// The point groups (contours) of a frame's entries, in entry order, in camera-image pixels.
class ContourGroups {
 public:
  struct Group {
    std::size_t First = 0;  // index of the group's first point in Points()
    std::size_t Count = 0;
  };

  void Clear();
  // Appends the groups of one entry's contour set: its part sizes in order, or one group of its
  // point count when there are none. Nothing is appended for an absent set or a point count below
  // 1; when the set's floats are fewer than two per point (summed over all groups), nothing is
  // appended and false is returned with problem set to the log line naming the entry.
  bool Append(const link::ObjEntry& entry, std::string& problem);

  std::span<const engine::Vector2> Points() const { return points_; }
  std::span<const Group> Groups() const { return groups_; }
  std::span<const engine::Vector2> PointsOf(const Group& group) const {
    return std::span<const engine::Vector2>(points_).subspan(group.First, group.Count);
  }

 private:
  std::vector<engine::Vector2> points_;
  std::vector<Group> groups_;
};

}  // namespace appweave
