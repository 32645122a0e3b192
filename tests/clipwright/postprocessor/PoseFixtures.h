// Small, plausible poses of the 55-joint skeleton for the solver tests.
#pragma once

#include <cstdint>
#include <vector>

#include "clipwright/postprocessor/kinematics.h"
#include "clipwright/postprocessor/rotation_math.h"
#include "clipwright/postprocessor/skeleton_def.h"

namespace clipwright::test {

inline constexpr std::int32_t kJoints = 55;
inline constexpr std::int32_t kCompactSize = 15 * kJoints + 2;  // 827
inline constexpr std::int32_t kFullSize = 18 * kJoints;         // 990
inline constexpr std::int32_t kOutputRow = 18 * kJoints - 1;    // 989
inline constexpr std::int32_t kOutputSize = 3 * kOutputRow;     // 2967

// Local positions of a person standing upright, hips 0.98 m above the floor,
// toes 3 cm above it, arms out sideways. All local rotations are identity.
inline std::vector<Vec3> standing_local_positions() {
  std::vector<Vec3> p(kJoints, Vec3{});
  p[0] = {0.0f, 0.0f, 0.0f};
  p[1] = {0.0f, 0.98f, 0.0f};  // hips
  for (int j = 2; j <= 5; ++j) p[static_cast<std::size_t>(j)] = {0.0f, 0.1f, 0.0f};
  p[6] = {0.0f, 0.1f, 0.0f};
  p[7] = {0.0f, 0.08f, 0.0f};
  p[8] = {0.0f, 0.1f, 0.0f};
  // Right arm along -x, left arm along +x.
  p[9] = {-0.08f, 0.05f, 0.0f};
  p[10] = {-0.12f, 0.0f, 0.0f};
  p[11] = {-0.28f, 0.0f, 0.0f};
  p[12] = {-0.25f, 0.0f, 0.0f};
  p[28] = {0.08f, 0.05f, 0.0f};
  p[29] = {0.12f, 0.0f, 0.0f};
  p[30] = {0.28f, 0.0f, 0.0f};
  p[31] = {0.25f, 0.0f, 0.0f};
  for (int i = 1; i < 16; ++i) {
    const float s = (i % 3 == 1) ? 0.05f : 0.03f;
    p[static_cast<std::size_t>(12 + i)] = {-s, 0.0f, 0.0f};
    p[static_cast<std::size_t>(31 + i)] = {s, 0.0f, 0.0f};
  }
  // Legs: upper leg, knee slightly forward so the leg is not perfectly straight.
  for (int side = 0; side < 2; ++side) {
    const int base = side == 0 ? 47 : 51;  // right, left
    const float x = side == 0 ? -0.1f : 0.1f;
    p[static_cast<std::size_t>(base)] = {x, -0.05f, 0.0f};
    p[static_cast<std::size_t>(base + 1)] = {0.0f, -0.42f, 0.02f};
    p[static_cast<std::size_t>(base + 2)] = {0.0f, -0.42f, -0.02f};
    p[static_cast<std::size_t>(base + 3)] = {0.0f, -0.06f, 0.12f};
  }
  return p;
}

// Compact row (827 floats) from local positions and rotations; velocities
// and angular velocities zero, both feet in contact.
inline std::vector<float> compact_row(const std::vector<Vec3>& positions,
                                      const std::vector<Quat>& rotations,
                                      float contact_left = 1.0f, float contact_right = 1.0f) {
  std::vector<float> row(kCompactSize, 0.0f);
  for (int j = 0; j < kJoints; ++j) {
    const auto u = static_cast<std::size_t>(j);
    row[3 * u] = positions[u].x;
    row[3 * u + 1] = positions[u].y;
    row[3 * u + 2] = positions[u].z;
    const RotationColumns c = quat_to_columns(rotations[u]);
    float* r = row.data() + 3 * kJoints + 6 * j;
    r[0] = c.a.x;
    r[1] = c.a.y;
    r[2] = c.a.z;
    r[3] = c.b.x;
    r[4] = c.b.y;
    r[5] = c.b.z;
  }
  row[15 * kJoints] = contact_left;
  row[15 * kJoints + 1] = contact_right;
  return row;
}

inline std::vector<float> standing_compact_row() {
  return compact_row(standing_local_positions(), std::vector<Quat>(kJoints, kQuatIdentity));
}

// Pose decoded from one output row (989 floats).
struct DecodedRow {
  std::vector<Vec3> positions;
  std::vector<Quat> rotations;
};

inline DecodedRow decode_row(const float* row) {
  DecodedRow d;
  for (int j = 0; j < kJoints; ++j) {
    d.positions.push_back({row[3 * j], row[3 * j + 1], row[3 * j + 2]});
    const float* r = row + 3 * kJoints + 6 * j;
    d.rotations.push_back(quat_from_columns({r[0], r[1], r[2]}, {r[3], r[4], r[5]}));
  }
  return d;
}

inline Vec3 world_of(const DecodedRow& d, std::int32_t joint) {
  return world_position(d.positions, d.rotations, get_skeleton_def(2).parents, joint);
}

// Angle in radians between two rotations (sign-insensitive).
inline float rotation_angle(Quat a, Quat b) {
  float d = std::fabs(dot(a, b));
  if (d > 1.0f) d = 1.0f;
  return 2.0f * std::acos(d);
}

}  // namespace clipwright::test
