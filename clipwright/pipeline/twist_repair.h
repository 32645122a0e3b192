#pragma once
// Twist measurement and repairs on 3x3 rotation matrices (double precision, angles in degrees):
// the twist of a rotation about an axis, the unwrapped twist series of one arm side, the ease
// (raised-cosine matrix slerp across a window of rows) and the unwinding of a spin.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "clipwright/pipeline/motion_stream.h"

namespace clipwright {

// Row-major: m00, m01, m02, m10, ..., m22.
using RotationMatrix = std::array<double, 9>;
using AxisVector = std::array<double, 3>;

// Local rotation of every joint on every post row as a double-precision matrix. Either a dense
// table filled entry by entry, or a view of a post stream's six-float rotations (fpf 989) that
// holds only the entries set since: an entry that was never set reads as matrix_from_six of its
// floats, computed when asked for, so the table costs memory only for the rows a repair changed.
// The post stream must outlive the table and stay unchanged while it is used.
class RotationTable {
 public:
  RotationTable() = default;
  // Dense: rows x joints entries, all equal to fill.
  RotationTable(size_t rows, int joints, const RotationMatrix& fill);
  // Over the rows of post (55 joints). The joints listed in held are read once and held for
  // every row, for the rotations a caller reads over and over.
  explicit RotationTable(const MotionStream& post, std::span<const int> held = {});

  size_t rows() const { return rows_; }
  int joints() const { return joints_; }
  RotationMatrix get(size_t row, int joint) const;
  // out[k] = get(row, first_joint + k) for k < count.
  void get_range(size_t row, int first_joint, int count, RotationMatrix* out) const;
  void set(size_t row, int joint, const RotationMatrix& m);

 private:
  size_t index(size_t row, int joint) const {
    return row * static_cast<size_t>(joints_) + static_cast<size_t>(joint);
  }
  size_t rows_ = 0;
  int joints_ = 0;
  std::vector<RotationMatrix> dense_;
  const MotionStream* post_ = nullptr;
  std::vector<int8_t> held_slot_;                       // post-backed: per joint, -1 or its slot
  int held_count_ = 0;
  std::vector<RotationMatrix> held_;                    // post-backed: rows x held joints
  std::vector<uint8_t> row_set_;                        // post-backed: rows with a set entry
  std::unordered_map<size_t, RotationMatrix> changed_;  // post-backed: the set entries
};

// The rotation of six floats stored row by row (a.x, b.x, a.y, b.y, a.z, b.z), in double: a
// normalised, b made orthogonal to it and normalised, c = a x b.
RotationMatrix matrix_from_six(const float* six);
// out[k] = matrix_from_six(six + 6 * k) for count consecutive rotations, bit for bit.
void matrices_from_six(const float* six, int count, RotationMatrix* out);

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
