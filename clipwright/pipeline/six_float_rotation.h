#pragma once
// The six-float rotation of the stream rows: the first two columns a, b of a rotation matrix.
// Raw and post rows store them row by row (a.x, b.x, a.y, b.y, a.z, b.z); the solver's own rows
// store them column by column (a.x, a.y, a.z, b.x, b.y, b.z).

#include "clipwright/postprocessor/rotation_math.h"

namespace clipwright {

enum class SixFloatOrder { kRowByRow, kColumns };

// Copies the six floats of one rotation from `from` order at in into the other order at out.
// in and out hold six floats each and do not overlap.
inline void convert_six_floats(const float* in, SixFloatOrder from, float* out) {
  // Column-order index of each row-by-row slot.
  constexpr int kColumnIndex[6] = {0, 3, 1, 4, 2, 5};
  for (int i = 0; i < 6; ++i) {
    if (from == SixFloatOrder::kRowByRow) {
      out[kColumnIndex[i]] = in[i];
    } else {
      out[i] = in[kColumnIndex[i]];
    }
  }
}

// The two columns stored row by row at six.
inline RotationColumns columns_from_six(const float* six) {
  return {{six[0], six[2], six[4]}, {six[1], six[3], six[5]}};
}

// Writes the rotation of q (w, x, y, z; unit length assumed, not enforced) row by row into six.
inline void quat_to_six(Quat q, float* six) {
  const RotationColumns c = quat_to_columns(q);
  const float columns[6] = {c.a.x, c.a.y, c.a.z, c.b.x, c.b.y, c.b.z};
  convert_six_floats(columns, SixFloatOrder::kColumns, six);
}

// Unit quaternion of the six floats stored row by row (quat_from_columns: a as stored, b
// re-orthogonalised).
inline Quat quat_from_six(const float* six) {
  const RotationColumns c = columns_from_six(six);
  return quat_from_columns(c.a, c.b);
}

// Rewrites count rotations, six floats each one after the other from six (a row's rotation
// section), as quat_to_six(quat_from_six(.)) does one at a time: re-orthonormalised through the
// unit quaternion. The result is bit for bit that of the one-at-a-time form (four rotations go
// through the same IEEE operations side by side).
void reencode_six_rotations(float* six, int count);

// out[i] = quat_from_six(six + 6 * i) for count consecutive rotations, bit for bit.
void quats_from_six(const float* six, int count, Quat* out);

}  // namespace clipwright
