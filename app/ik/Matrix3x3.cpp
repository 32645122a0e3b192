/*
 * Supplies the small matrix algebra behind a three-unknown linear solve: products and a transpose
 * to form the equations, and a determinant-based solve to answer them. Results are returned by
 * value, so operands are left unchanged.
 */
#include "app/ik/Matrix3x3.h"

#include <cmath>

namespace appweave {

using engine::Vector3;

Matrix3x3 Matrix3x3::Transpose() const {
  // The rows become the columns.
  return Matrix3x3(Vector3(m00, m01, m02), Vector3(m10, m11, m12), Vector3(m20, m21, m22));
}

// Expands along the first row; the middle term carries the minus sign of its cofactor.
float Matrix3x3::Determinant() const {
  return m00 * (m11 * m22 - m12 * m21) - m01 * (m10 * m22 - m12 * m20) + m02 * (m10 * m21 - m11 * m20);
}

bool Matrix3x3::Solve(Vector3& x, Vector3 rhs) const {
  const float det = Determinant();
  // The limit is absolute, not relative to the size of the entries: a diagonal matrix of 0.0001 is
  // invertible, yet its determinant of 1e-12 is refused.
  if (std::fabs(det) < 1e-10f) {
    x = Vector3::zero;
    return false;
  }
  // adjugate * rhs / det: the adjugate is the transposed cofactor matrix.
  const float a00 = m11 * m22 - m12 * m21;
  // Being transposed, a01 is the cofactor of m10, and its minus sign is folded in by swapping the
  // two products. The same holds for the other entries of odd index sum.
  const float a01 = m02 * m21 - m01 * m22;
  const float a02 = m01 * m12 - m02 * m11;
  const float a10 = m12 * m20 - m10 * m22;
  const float a11 = m00 * m22 - m02 * m20;
  const float a12 = m02 * m10 - m00 * m12;
  const float a20 = m10 * m21 - m11 * m20;
  const float a21 = m01 * m20 - m00 * m21;
  const float a22 = m00 * m11 - m01 * m10;
  // rhs is a copy, so x may be the caller's same variable.
  x = Vector3((a00 * rhs.x + a01 * rhs.y + a02 * rhs.z) / det, (a10 * rhs.x + a11 * rhs.y + a12 * rhs.z) / det,
              (a20 * rhs.x + a21 * rhs.y + a22 * rhs.z) / det);
  return true;
}

Matrix3x3 operator*(const Matrix3x3& a, const Matrix3x3& b) {
  Matrix3x3 r;
  r.m00 = a.m00 * b.m00 + a.m01 * b.m10 + a.m02 * b.m20;
  r.m01 = a.m00 * b.m01 + a.m01 * b.m11 + a.m02 * b.m21;
  r.m02 = a.m00 * b.m02 + a.m01 * b.m12 + a.m02 * b.m22;
  r.m10 = a.m10 * b.m00 + a.m11 * b.m10 + a.m12 * b.m20;
  r.m11 = a.m10 * b.m01 + a.m11 * b.m11 + a.m12 * b.m21;
  r.m12 = a.m10 * b.m02 + a.m11 * b.m12 + a.m12 * b.m22;
  r.m20 = a.m20 * b.m00 + a.m21 * b.m10 + a.m22 * b.m20;
  r.m21 = a.m20 * b.m01 + a.m21 * b.m11 + a.m22 * b.m21;
  r.m22 = a.m20 * b.m02 + a.m21 * b.m12 + a.m22 * b.m22;
  return r;
}

Vector3 operator*(const Matrix3x3& m, Vector3 v) {
  return {m.m00 * v.x + m.m01 * v.y + m.m02 * v.z, m.m10 * v.x + m.m11 * v.y + m.m12 * v.z,
          m.m20 * v.x + m.m21 * v.y + m.m22 * v.z};
}

}  // namespace appweave
