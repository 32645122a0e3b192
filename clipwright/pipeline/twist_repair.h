#pragma once
// Twist measurement and repairs on 3x3 rotation matrices (double precision, angles in degrees):
// the twist of a rotation about an axis, the unwrapped twist series of one arm side, the ease
// (raised-cosine matrix slerp across a window of rows) and the unwinding of a spin.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace clipwright {

// Row-major: m00, m01, m02, m10, ..., m22.
using RotationMatrix = std::array<double, 9>;
using AxisVector = std::array<double, 3>;

// Local rotation of every joint on every post row: rows x joints matrices.
struct RotationTable {
  size_t rows = 0;
  int joints = 0;
  std::vector<RotationMatrix> m;
  RotationMatrix& at(size_t row, int joint) { return m[row * static_cast<size_t>(joints) + static_cast<size_t>(joint)]; }
  const RotationMatrix& at(size_t row, int joint) const {
    return m[row * static_cast<size_t>(joints) + static_cast<size_t>(joint)];
  }
};

// One arm: forearm joint, hand joint, finger joints [first_finger, end_finger) and the raw-row
// column of its hand state.
struct TwistSide {
  char letter = 'R';
  int forearm = 0;
  int hand = 0;
  int first_finger = 0;
  int end_finger = 0;
  int state_column = 0;
};

RotationMatrix mat3_mul(const RotationMatrix& a, const RotationMatrix& b);
// a transposed times b.
RotationMatrix mat3_mul_transposed(const RotationMatrix& a, const RotationMatrix& b);
// Right-handed rotation by degrees about the unit axis.
RotationMatrix mat3_from_axis_angle(const AxisVector& axis, double degrees);
// Twist of r about the unit axis, degrees in (-360, 360] (twice the half-angle of the twist).
double twist_angle(const RotationMatrix& r, const AxisVector& axis);
// The rotation t of the way from a to b (a itself when they nearly agree).
RotationMatrix mat3_slerp(const RotationMatrix& a, const RotationMatrix& b, double t);
// (x + 180) mod 360 - 180 with the remainder made non-negative: the angle step in [-180, 180).
double wrap_degrees(double x);

// Unwrapped twist of forearm * hand about axis on every row of the table.
void twist_series(const RotationTable& pose, const TwistSide& side, const AxisVector& axis,
                  std::vector<double>& series);
// Replaces the hand and finger rotations of rows first+1 .. last-1 by a raised-cosine slerp
// between their values on rows first and last. Nothing happens when last <= first + 1.
void ease_span(RotationTable& pose, const TwistSide& side, int64_t first, int64_t last);
// Removes turns whole turns from the hand's twist across rows first..last along a raised-cosine
// path; the twist of row first is kept. series is the side's twist series before the repair.
void unwind_spin(RotationTable& pose, const TwistSide& side, const AxisVector& axis,
                 const std::vector<double>& series, int64_t first, int64_t last, int32_t turns);

}  // namespace clipwright
