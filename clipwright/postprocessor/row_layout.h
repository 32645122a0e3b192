// Column layout of the rows the motion solver exchanges with its callers.
//
// J is the skeleton's joint count. A full input row has 18*J floats: local
// positions (3 per joint), rotations (6 per joint), linear velocities (3),
// angular velocities (3), the two foot-contact values (left, right), the bone
// offsets of joints 1..J-1 (3 each) and the offset weight. A compact row is
// the pose part alone (15*J + 2 floats, up to and including the contacts); an
// output row is the full row without the weight (18*J - 1 floats), and the
// solver writes three of them per input row.
#pragma once

#include <cstdint>

namespace clipwright {

// Offsets in floats from the start of a row of a `joints`-joint skeleton.
// The solver stores each rotation's two matrix columns one after the other;
// the offline pipeline's streams keep the same sections with the rotation
// floats in row-by-row order (clipwright/pipeline/six_float_rotation.h).
struct RowLayout {
  std::int32_t joints;

  // Sections.
  constexpr std::int32_t positions() const { return 0; }
  constexpr std::int32_t rotations() const { return 3 * joints; }
  constexpr std::int32_t velocities() const { return 9 * joints; }
  constexpr std::int32_t angular_velocities() const { return 12 * joints; }
  constexpr std::int32_t contacts() const { return 15 * joints; }  // left, then right
  constexpr std::int32_t bone_offsets() const { return 15 * joints + 2; }
  constexpr std::int32_t weight() const { return 18 * joints - 1; }

  // Per joint j = 0 .. joints-1 (bone offsets: j = 1 .. joints-1).
  constexpr std::int32_t position(std::int32_t j) const { return positions() + 3 * j; }
  constexpr std::int32_t rotation(std::int32_t j) const { return rotations() + 6 * j; }
  constexpr std::int32_t velocity(std::int32_t j) const { return velocities() + 3 * j; }
  constexpr std::int32_t angular_velocity(std::int32_t j) const {
    return angular_velocities() + 3 * j;
  }
  constexpr std::int32_t contact(std::int32_t foot) const { return contacts() + foot; }
  constexpr std::int32_t bone_offset(std::int32_t j) const { return bone_offsets() + 3 * (j - 1); }

  // Sizes.
  constexpr std::int32_t compact_size() const { return bone_offsets(); }
  constexpr std::int32_t input_size() const { return 18 * joints; }
  constexpr std::int32_t output_row_size() const { return 18 * joints - 1; }
  constexpr std::int32_t output_size() const { return 3 * output_row_size(); }
};

}  // namespace clipwright
