/*
 * Builds, multiplies, inverts, decomposes and prints column-major 4x4 matrices. Element access by
 * index goes through one table of member pointers, with a range check for callers and without one
 * inside the matrix product. TRS puts rotated, scaled axes in columns 0 to 2 and the position in
 * column 3, and rotation, lossyScale and ValidTRS read that same layout back, so a change to one
 * side must be matched in the other. The determinant and the inverse share one set of 2x2 minors
 * computed in double.
 */
#include "platform/engine/math/Matrix4x4.h"

#include <ostream>

#include <cmath>

#include "platform/engine/math/MathInternal.h"

namespace engine {
namespace {

// Element members in storage (column-major) order: index = row + 4 * column.
constexpr float Matrix4x4::* kElements[16] = {
    &Matrix4x4::m00, &Matrix4x4::m10, &Matrix4x4::m20, &Matrix4x4::m30,
    &Matrix4x4::m01, &Matrix4x4::m11, &Matrix4x4::m21, &Matrix4x4::m31,
    &Matrix4x4::m02, &Matrix4x4::m12, &Matrix4x4::m22, &Matrix4x4::m32,
    &Matrix4x4::m03, &Matrix4x4::m13, &Matrix4x4::m23, &Matrix4x4::m33};

// Unchecked element access for the loops below (row, column in 0..3).
float At(const Matrix4x4& m, int row, int column) { return m.*kElements[row + 4 * column]; }

int CheckedIndex(int index) {
  if (index < 0 || index > 15) internal::ThrowBadIndex("Matrix4x4");
  return index;
}

// Row and column are checked separately because a bad pair can still give a valid index: row 4,
// column 0 would land on index 4, which is m01.
int CheckedIndex(int row, int column) {
  if (row < 0 || row > 3 || column < 0 || column > 3) internal::ThrowBadIndex("Matrix4x4");
  return row + 4 * column;
}

// Columns 0..2 of the rotation matrix of unit quaternion q.
void RotationColumns(Quaternion q, Vector3& c0, Vector3& c1, Vector3& c2) {
  // The columns of a rotation matrix are the images of the three axes, so rotating each axis
  // yields them directly.
  c0 = q * Vector3::right;
  c1 = q * Vector3::up;
  c2 = q * Vector3::forward;
}

// The 2x2 minors of the top (s) and bottom (c) row pairs, in double, from which both the
// determinant and the cofactor inverse are built.
struct PairMinors {
  // Double copy of the matrix, indexed [row][column]; inverse multiplies these elements with the
  // minors.
  double a[4][4];
  double s0, s1, s2, s3, s4, s5, c0, c1, c2, c3, c4, c5;
  // Laplace expansion by row pairs: each top minor is multiplied by the bottom minor of the other
  // two columns, so s0 (columns 0, 1) meets c5 (columns 2, 3).
  double Determinant() const { return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0; }
};

PairMinors ComputePairMinors(const Matrix4x4& m) {
  PairMinors p;
  auto& a = p.a;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) a[r][c] = m(r, c);
  // Suffixes 0 to 5 stand for the column pairs 01, 02, 03, 12, 13, 23, in both the s and the c
  // set. Determinant and inverse depend on this numbering.
  p.s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
  p.s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
  p.s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
  p.s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
  p.s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
  p.s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
  p.c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
  p.c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
  p.c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
  p.c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
  p.c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
  p.c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];
  return p;
}

}  // namespace

// Member pointers reach the chosen float without treating sixteen separate members as an array,
// which the language does not allow.
float Matrix4x4::operator()(int row, int column) const { return this->*kElements[CheckedIndex(row, column)]; }
float& Matrix4x4::operator()(int row, int column) { return this->*kElements[CheckedIndex(row, column)]; }
float Matrix4x4::operator[](int index) const { return this->*kElements[CheckedIndex(index)]; }
float& Matrix4x4::operator[](int index) { return this->*kElements[CheckedIndex(index)]; }

Vector4 Matrix4x4::GetColumn(int index) const {
  CheckedIndex(0, index);
  return {(*this)(0, index), (*this)(1, index), (*this)(2, index), (*this)(3, index)};
}

Vector4 Matrix4x4::GetRow(int index) const {
  CheckedIndex(index, 0);
  return {(*this)(index, 0), (*this)(index, 1), (*this)(index, 2), (*this)(index, 3)};
}

// A bad index throws before any element is written, so the matrix stays unchanged.
void Matrix4x4::SetColumn(int index, Vector4 column) {
  CheckedIndex(0, index);
  for (int r = 0; r < 4; ++r) (*this)(r, index) = column[r];
}

void Matrix4x4::SetRow(int index, Vector4 row) {
  CheckedIndex(index, 0);
  for (int c = 0; c < 4; ++c) (*this)(index, c) = row[c];
}

Matrix4x4 Matrix4x4::TRS(Vector3 position, Quaternion rotation, Vector3 scale) {
  Vector3 c0, c1, c2;
  RotationColumns(rotation, c0, c1, c2);
  // Scaling whole columns applies the scale before the rotation: if the rotation turns +x into +y,
  // scale.x = 2 makes column 0 (0, 2, 0). The last components form the affine bottom row 0, 0, 0,
  // 1.
  return {Vector4{c0.x * scale.x, c0.y * scale.x, c0.z * scale.x, 0.0f},
          Vector4{c1.x * scale.y, c1.y * scale.y, c1.z * scale.y, 0.0f},
          Vector4{c2.x * scale.z, c2.y * scale.z, c2.z * scale.z, 0.0f},
          Vector4{position.x, position.y, position.z, 1.0f}};
}

Matrix4x4 Matrix4x4::Translate(Vector3 vector) {
  // Starts from identity because a default matrix is all zero and would lose the diagonal.
  Matrix4x4 m = identity;
  m.m03 = vector.x;
  m.m13 = vector.y;
  m.m23 = vector.z;
  return m;
}

Matrix4x4 Matrix4x4::Rotate(Quaternion q) { return TRS(Vector3::zero, q, Vector3::one); }

Matrix4x4 Matrix4x4::Scale(Vector3 vector) {
  Matrix4x4 m = identity;
  m.m00 = vector.x;
  m.m11 = vector.y;
  m.m22 = vector.z;
  return m;
}

Matrix4x4 Matrix4x4::LookAt(Vector3 from, Vector3 to, Vector3 up) {
  Vector3 zAxis = (to - from).normalized();
  // Without a viewing direction, as when from equals to, +z is used so that the axes stay a valid
  // basis.
  if (zAxis == Vector3::zero) zAxis = Vector3::forward;
  Vector3 xAxis = Vector3::Cross(up, zAxis).normalized();
  // A zero cross product means up is parallel to the view direction or is itself zero; the roll is
  // then arbitrary but the basis still holds.
  if (xAxis == Vector3::zero) xAxis = internal::AnyPerpendicular(zAxis);
  // Needs no normalizing, since zAxis and xAxis are perpendicular unit vectors. This order of
  // factors keeps the basis left-handed.
  const Vector3 yAxis = Vector3::Cross(zAxis, xAxis);
  return {Vector4{xAxis.x, xAxis.y, xAxis.z, 0.0f}, Vector4{yAxis.x, yAxis.y, yAxis.z, 0.0f},
          Vector4{zAxis.x, zAxis.y, zAxis.z, 0.0f}, Vector4{from.x, from.y, from.z, 1.0f}};
}

Matrix4x4 Matrix4x4::Perspective(float fovDeg, float aspect, float zNear, float zFar) {
  // Half the vertical angle sets the scale: 90 degrees gives tan 45 = 1, so m11 is 1.
  const float cotangent = 1.0f / Mathf::Tan(fovDeg * Mathf::Deg2Rad * 0.5f);
  Matrix4x4 m;
  m.m00 = cotangent / aspect;
  m.m11 = cotangent;
  // These two terms send z = -zNear to -1 and z = -zFar to 1 after the divide by w. With planes 1
  // and 3 they are -2 and -3: z = -3 gives 6 - 3 = 3, and w = 3 makes it 1.
  m.m22 = (zFar + zNear) / (zNear - zFar);
  m.m23 = 2.0f * zFar * zNear / (zNear - zFar);
  // Copies -z into w, which makes distant points shrink; m33 must stay 0 for this.
  m.m32 = -1.0f;
  return m;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
  Matrix4x4 m;
  // Each axis is scaled to length 2 and then shifted: left 0 and right 10 give 0.2 and -1, so x =
  // 0 maps to -1 and x = 10 to 1.
  m.m00 = 2.0f / (right - left);
  m.m11 = 2.0f / (top - bottom);
  m.m22 = -2.0f / (zFar - zNear);
  m.m03 = -(right + left) / (right - left);
  m.m13 = -(top + bottom) / (top - bottom);
  m.m23 = -(zFar + zNear) / (zFar - zNear);
  m.m33 = 1.0f;
  return m;
}

Matrix4x4 Matrix4x4::Frustum(float left, float right, float bottom, float top, float zNear, float zFar) {
  Matrix4x4 m;
  m.m00 = 2.0f * zNear / (right - left);
  // The side bounds are measured on the near plane. The off-centre terms multiply z, not 1, so the
  // shift survives the divide by w; they are 0 for a symmetric frustum.
  m.m02 = (right + left) / (right - left);
  m.m11 = 2.0f * zNear / (top - bottom);
  m.m12 = (top + bottom) / (top - bottom);
  m.m22 = -(zFar + zNear) / (zFar - zNear);
  m.m23 = -2.0f * zFar * zNear / (zFar - zNear);
  m.m32 = -1.0f;
  return m;
}

Matrix4x4 Matrix4x4::inverse() const {
  // Cofactor expansion over 2x2 minors of the top and bottom row pairs, in double so that the
  // float result is correctly rounded for well-conditioned matrices.
  const PairMinors p = ComputePairMinors(*this);
  const auto& a = p.a;
  const double s0 = p.s0, s1 = p.s1, s2 = p.s2, s3 = p.s3, s4 = p.s4, s5 = p.s5;
  const double c0 = p.c0, c1 = p.c1, c2 = p.c2, c3 = p.c3, c4 = p.c4, c5 = p.c5;
  const double det = p.Determinant();
  if (det == 0.0 || !std::isfinite(det)) return zero;
  const double k = 1.0 / det;
  double b[4][4];
  // Each entry is a cofactor of the transposed position divided by the determinant. Columns 0 and
  // 1 use the bottom minors c, because leaving out row 0 or 1 keeps both bottom rows; columns 2
  // and 3 use the top minors s for the same reason.
  b[0][0] = (a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3) * k;
  b[0][1] = (-a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3) * k;
  b[0][2] = (a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3) * k;
  b[0][3] = (-a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3) * k;
  b[1][0] = (-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1) * k;
  b[1][1] = (a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1) * k;
  b[1][2] = (-a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1) * k;
  b[1][3] = (a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1) * k;
  b[2][0] = (a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0) * k;
  b[2][1] = (-a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0) * k;
  b[2][2] = (a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0) * k;
  b[2][3] = (-a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0) * k;
  b[3][0] = (-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0) * k;
  b[3][1] = (a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0) * k;
  b[3][2] = (-a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0) * k;
  b[3][3] = (a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0) * k;
  Matrix4x4 result;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      // A value that is finite in double can become infinite in float, so the check follows the
      // conversion and one bad element rejects the whole result.
      const float v = static_cast<float>(b[r][c]);
      if (!std::isfinite(v)) return zero;  // too close to singular for float
      result(r, c) = v;
    }
  }
  return result;
}

Matrix4x4 Matrix4x4::transpose() const {
  Matrix4x4 t;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) t(c, r) = (*this)(r, c);
  return t;
}

float Matrix4x4::determinant() const {
  return static_cast<float>(ComputePairMinors(*this).Determinant());
}

bool Matrix4x4::isIdentity() const {
  for (int i = 0; i < 16; ++i) {
    // Compares exactly, so a tiny rounding error makes this false, although -0 still counts as 0.
    // operator== instead follows Vector4's equality.
    if ((*this)[i] != identity[i]) return false;
  }
  return true;
}

Quaternion Matrix4x4::rotation() const {
  // Forward from column 2, up from column 1 made perpendicular to it; right completes the
  // left-handed basis. Column scales drop out.
  const Vector3 zAxis = Vector3{m02, m12, m22}.normalized();
  // Without a forward axis no rotation can be recovered.
  if (zAxis == Vector3::zero) return Quaternion::identity;
  const Vector3 column1{m01, m11, m21};
  // Subtracts the part of column 1 that lies along zAxis, so slight shear does not spoil the
  // basis.
  const Vector3 yAxis = (column1 - zAxis * Vector3::Dot(zAxis, column1)).normalized();
  // Column 1 is zero or parallel to column 2, so only the forward direction is known and the roll
  // is left to FromToRotation.
  if (yAxis == Vector3::zero) return Quaternion::FromToRotation(Vector3::forward, zAxis);
  // Column 0 is never read, so a mirrored matrix still gives a proper rotation; lossyScale carries
  // the mirroring as a negative x.
  return internal::QuaternionFromBasis(Vector3::Cross(yAxis, zAxis), yAxis, zAxis);
}

Vector3 Matrix4x4::lossyScale() const {
  Vector3 s{Vector3{m00, m10, m20}.magnitude(), Vector3{m01, m11, m21}.magnitude(),
            Vector3{m02, m12, m22}.magnitude()};
  // The sign of this 3x3 determinant tells whether the axes are mirrored, but not which one was. A
  // scale of (1, -1, 1) comes back as (-1, 1, 1), with rotation() giving a half turn about z;
  // together they rebuild the same matrix.
  const float det3 = m00 * (m11 * m22 - m21 * m12) - m01 * (m10 * m22 - m20 * m12) +
                     m02 * (m10 * m21 - m20 * m11);
  if (det3 < 0.0f) s.x = -s.x;
  return s;
}

bool Matrix4x4::ValidTRS() const {
  for (int i = 0; i < 16; ++i) {
    // Covers the translation too, which no later test looks at.
    if (!std::isfinite((*this)[i])) return false;
  }
  if (m30 != 0.0f || m31 != 0.0f || m32 != 0.0f || m33 != 1.0f) return false;
  const Vector3 c0{m00, m10, m20}, c1{m01, m11, m21}, c2{m02, m12, m22};
  const float l0 = c0.magnitude(), l1 = c1.magnitude(), l2 = c2.magnitude();
  if (l0 == 0.0f || l1 == 0.0f || l2 == 0.0f) return true;  // a zero scale still composes as TRS
  // Columns must be perpendicular (no shear), within float rounding.
  constexpr float kTolerance = 1e-4f;
  // A dot product grows with both lengths, so the limit does as well and the test depends only on
  // the angle. Lengths 100 and 2 allow 0.02.
  return Mathf::Abs(Vector3::Dot(c0, c1)) <= kTolerance * l0 * l1 &&
         Mathf::Abs(Vector3::Dot(c0, c2)) <= kTolerance * l0 * l2 &&
         Mathf::Abs(Vector3::Dot(c1, c2)) <= kTolerance * l1 * l2;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  // For an affine matrix the divisor is 1 and the result equals that of MultiplyPoint3x4.
  const float w = 1.0f / (m30 * p.x + m31 * p.y + m32 * p.z + m33);
  return {(m00 * p.x + m01 * p.y + m02 * p.z + m03) * w, (m10 * p.x + m11 * p.y + m12 * p.z + m13) * w,
          (m20 * p.x + m21 * p.y + m22 * p.z + m23) * w};
}

Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
  return {m00 * p.x + m01 * p.y + m02 * p.z + m03, m10 * p.x + m11 * p.y + m12 * p.z + m13,
          m20 * p.x + m21 * p.y + m22 * p.z + m23};
}

Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  return {m00 * v.x + m01 * v.y + m02 * v.z, m10 * v.x + m11 * v.y + m12 * v.z,
          m20 * v.x + m21 * v.y + m22 * v.z};
}

std::string Matrix4x4::ToString(std::string_view format) const {
  std::string out;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      out += FormatFloat((*this)(r, c), format);
      // Tabs separate the columns and every row ends in a newline, the last one included.
      out += c < 3 ? '\t' : '\n';
    }
  }
  return out;
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
  Matrix4x4 m;
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      // The product is built in a separate matrix, so a = a * b does not read elements it has
      // already overwritten. Indices come from the loops, so the range check is skipped.
      m.*kElements[r + 4 * c] = At(a, r, 0) * At(b, 0, c) + At(a, r, 1) * At(b, 1, c) +
                                At(a, r, 2) * At(b, 2, c) + At(a, r, 3) * At(b, 3, c);
    }
  }
  return m;
}

// Keeps the resulting w and does not divide by it, unlike MultiplyPoint.
Vector4 operator*(const Matrix4x4& m, Vector4 v) {
  return {m.m00 * v.x + m.m01 * v.y + m.m02 * v.z + m.m03 * v.w,
          m.m10 * v.x + m.m11 * v.y + m.m12 * v.z + m.m13 * v.w,
          m.m20 * v.x + m.m21 * v.y + m.m22 * v.z + m.m23 * v.w,
          m.m30 * v.x + m.m31 * v.y + m.m32 * v.z + m.m33 * v.w};
}

bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
  for (int c = 0; c < 4; ++c) {
    if (!(a.GetColumn(c) == b.GetColumn(c))) return false;
  }
  return true;
}

std::ostream& operator<<(std::ostream& os, const Matrix4x4& value) { return os << value.ToString("R"); }

}  // namespace engine
