// Safe readers of the array-valued bytes fields of the object stream. Every count is derived from
// the bytes actually present (whole elements only) with size_t arithmetic, so a count or part size
// announced by the sender can never make a reader go past the data or allocate more than the data
// can fill. Link coordinates are returned as sent (x is not negated) unless a function says so.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/tracking/proto/objs_frame.pb.h"

namespace appweave {

struct LinkPoint2 {
  float X = 0.0f;
  float Y = 0.0f;
};

struct LinkKeypoint {
  float X = 0.0f;
  float Y = 0.0f;
  float Score = 0.0f;
};

struct LinkPoint3 {
  float X = 0.0f;
  float Y = 0.0f;
  float Z = 0.0f;
};

// The little-endian float32 at byte `at`; the caller keeps at + 4 within bytes.
float ReadFloatAt(const std::string& bytes, std::size_t at);

// floor(bytes / 4) little-endian float32 values.
std::vector<float> ReadFloatArray(const std::string& bytes);

// The x0, y0, x1, y1 box of a bbox field; none when it holds fewer than 16 bytes.
std::optional<std::array<float, 4>> ReadBbox(const std::string& bytes);

// The contour's parts: part_sizes in order (or one part of point_count points when part_sizes is
// empty), each cut to the points that remain in contour_points; parts announced after the data
// has run out are left out. Empty when point_count is 0 and part_sizes is empty.
std::vector<std::vector<LinkPoint2>> ReadContourParts(const link::ImageContour& contour);

// floor(bytes / 12) (x, y, score) triples.
std::vector<LinkKeypoint> ReadKeypointTriples(const std::string& bytes);

// floor(bytes / 8) (x, y) pairs.
std::vector<LinkPoint2> ReadKeypointPairs(const std::string& bytes);

// floor(bytes / 16) points of an entry's `points` field, x negated into the engine's space.
std::vector<LinkPoint3> ReadEntryPoints(const std::string& bytes);

}  // namespace appweave
