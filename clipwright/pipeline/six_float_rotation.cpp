#include "clipwright/pipeline/six_float_rotation.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace clipwright {
namespace {

#if defined(__SSE2__)

// Four lanes of float: one rotation per lane. Every helper does per lane exactly the operations,
// in the same order, of its scalar counterpart in rotation_math (single-precision IEEE add, sub,
// mul, div and sqrt are correctly rounded either way), so each lane's result is bit for bit the
// scalar one.
struct V3 {
  __m128 x, y, z;
};

inline __m128 add(__m128 a, __m128 b) { return _mm_add_ps(a, b); }
inline __m128 sub(__m128 a, __m128 b) { return _mm_sub_ps(a, b); }
inline __m128 mul(__m128 a, __m128 b) { return _mm_mul_ps(a, b); }

// cross(a, b) of rotation_math.
inline V3 cross4(const V3& a, const V3& b) {
  return {sub(mul(a.y, b.z), mul(a.z, b.y)), sub(mul(a.z, b.x), mul(a.x, b.z)),
          sub(mul(a.x, b.y), mul(a.y, b.x))};
}

// normalize_eps: v * (1 / (sqrt((x*x + y*y) + z*z) + 1e-8)).
inline V3 normalize_eps4(const V3& v) {
  const __m128 len = _mm_sqrt_ps(add(add(mul(v.x, v.x), mul(v.y, v.y)), mul(v.z, v.z)));
  const __m128 inv = _mm_div_ps(_mm_set1_ps(1.0f), add(len, _mm_set1_ps(kLengthEpsilon)));
  return {mul(v.x, inv), mul(v.y, inv), mul(v.z, inv)};
}

inline __m128 select(__m128 mask, __m128 if_true, __m128 if_false) {
  return _mm_or_ps(_mm_and_ps(mask, if_true), _mm_andnot_ps(mask, if_false));
}

struct Q4 {
  __m128 w, x, y, z;
};

// quat_from_six of four rotations whose six floats are in lanes[0..5] (row-by-row order):
// quat_from_columns, quat_from_matrix_columns (its four cases chosen per lane by the same
// comparisons) and quat_normalize_eps.
Q4 quat_from_six4(const __m128 (&six)[6]) {
  const V3 a{six[0], six[2], six[4]};
  const V3 b{six[1], six[3], six[5]};
  const V3 c = normalize_eps4(cross4(a, b));
  const V3 b2 = normalize_eps4(cross4(c, a));
  const __m128 m00 = a.x, m10 = a.y, m20 = a.z;
  const __m128 m01 = b2.x, m11 = b2.y, m21 = b2.z;
  const __m128 m02 = c.x, m12 = c.y, m22 = c.z;
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 zero = _mm_setzero_ps();
  const __m128 neg_m11 = _mm_xor_ps(m11, _mm_set1_ps(-0.0f));
  // if (m22 < 0) { if (m00 > m11) case A else case B } else { if (m00 < -m11) case C else D }
  const __m128 m22_negative = _mm_cmplt_ps(m22, zero);
  const __m128 a_case = _mm_cmpgt_ps(m00, m11);
  const __m128 c_case = _mm_cmplt_ps(m00, neg_m11);
  const __m128 qa_w = sub(m21, m12), qa_x = sub(sub(add(one, m00), m11), m22),
               qa_y = add(m01, m10), qa_z = add(m02, m20);
  const __m128 qb_w = sub(m02, m20), qb_x = add(m01, m10),
               qb_y = sub(add(sub(one, m00), m11), m22), qb_z = add(m21, m12);
  const __m128 qc_w = sub(m10, m01), qc_x = add(m02, m20), qc_y = add(m21, m12),
               qc_z = add(sub(sub(one, m00), m11), m22);
  const __m128 qd_w = add(add(add(one, m00), m11), m22), qd_x = sub(m21, m12),
               qd_y = sub(m02, m20), qd_z = sub(m10, m01);
  __m128 w = select(m22_negative, select(a_case, qa_w, qb_w), select(c_case, qc_w, qd_w));
  __m128 x = select(m22_negative, select(a_case, qa_x, qb_x), select(c_case, qc_x, qd_x));
  __m128 y = select(m22_negative, select(a_case, qa_y, qb_y), select(c_case, qc_y, qd_y));
  __m128 z = select(m22_negative, select(a_case, qa_z, qb_z), select(c_case, qc_z, qd_z));
  // quat_normalize_eps: q * (1 / (sqrt(((w*w + x*x) + y*y) + z*z) + 1e-8)).
  const __m128 len =
      _mm_sqrt_ps(add(add(add(mul(w, w), mul(x, x)), mul(y, y)), mul(z, z)));
  const __m128 inv = _mm_div_ps(one, add(len, _mm_set1_ps(kLengthEpsilon)));
  return {mul(w, inv), mul(x, inv), mul(y, inv), mul(z, inv)};
}

// quat_to_six of four quaternions into lanes[0..5] (row-by-row order: a.x, b.x, a.y, b.y, a.z,
// b.z), as quat_to_columns computes the columns.
void quat_to_six4(const Q4& q, __m128 (&six)[6]) {
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 two = _mm_set1_ps(2.0f);
  const __m128 w = q.w, x = q.x, y = q.y, z = q.z;
  six[0] = sub(one, mul(two, add(mul(y, y), mul(z, z))));
  six[2] = mul(two, add(mul(x, y), mul(w, z)));
  six[4] = mul(two, sub(mul(x, z), mul(w, y)));
  six[1] = mul(two, sub(mul(x, y), mul(w, z)));
  six[3] = sub(one, mul(two, add(mul(x, x), mul(z, z))));
  six[5] = mul(two, add(mul(y, z), mul(w, x)));
}

// The six floats of rotations first .. first+3 (consecutive, six floats apart), lane by lane.
void load_six4(const float* six, __m128 (&lanes)[6]) {
  alignas(16) float gathered[6][4];
  for (int k = 0; k < 4; ++k)
    for (int f = 0; f < 6; ++f) gathered[f][k] = six[6 * k + f];
  for (int f = 0; f < 6; ++f) lanes[f] = _mm_load_ps(gathered[f]);
}

#endif  // __SSE2__

}  // namespace

void reencode_six_rotations(float* six, int count) {
  int i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= count; i += 4) {
    __m128 lanes[6];
    load_six4(six + 6 * i, lanes);
    quat_to_six4(quat_from_six4(lanes), lanes);
    alignas(16) float scattered[6][4];
    for (int f = 0; f < 6; ++f) _mm_store_ps(scattered[f], lanes[f]);
    for (int k = 0; k < 4; ++k)
      for (int f = 0; f < 6; ++f) six[6 * (i + k) + f] = scattered[f][k];
  }
#endif
  for (; i < count; ++i) quat_to_six(quat_from_six(six + 6 * i), six + 6 * i);
}

void quats_from_six(const float* six, int count, Quat* out) {
  int i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= count; i += 4) {
    __m128 lanes[6];
    load_six4(six + 6 * i, lanes);
    const Q4 q = quat_from_six4(lanes);
    alignas(16) float w[4], x[4], y[4], z[4];
    _mm_store_ps(w, q.w);
    _mm_store_ps(x, q.x);
    _mm_store_ps(y, q.y);
    _mm_store_ps(z, q.z);
    for (int k = 0; k < 4; ++k) out[i + k] = {w[k], x[k], y[k], z[k]};
  }
#endif
  for (; i < count; ++i) out[i] = quat_from_six(six + 6 * i);
}

}  // namespace clipwright
