#pragma once
// 4x4 float matrix, column-major as in the engine: element mRC is row R, column C; column 3 holds
// the translation (m03, m13, m23). A * B applies B first. Points are column vectors.

#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/math/Vector4.h"

namespace engine {

struct Matrix4x4 {
  // Stored column by column.
  float m00 = 0.0f, m10 = 0.0f, m20 = 0.0f, m30 = 0.0f;
  float m01 = 0.0f, m11 = 0.0f, m21 = 0.0f, m31 = 0.0f;
  float m02 = 0.0f, m12 = 0.0f, m22 = 0.0f, m32 = 0.0f;
  float m03 = 0.0f, m13 = 0.0f, m23 = 0.0f, m33 = 0.0f;

  // A default Matrix4x4 is all zero (not identity), as in the engine.
  constexpr Matrix4x4() = default;
  // From four columns.
  constexpr Matrix4x4(Vector4 column0, Vector4 column1, Vector4 column2, Vector4 column3)
      : m00(column0.x), m10(column0.y), m20(column0.z), m30(column0.w),
        m01(column1.x), m11(column1.y), m21(column1.z), m31(column1.w),
        m02(column2.x), m12(column2.y), m22(column2.z), m32(column2.w),
        m03(column3.x), m13(column3.y), m23(column3.z), m33(column3.w) {}

  static const Matrix4x4 identity, zero;

  // Element at (row, column), both 0..3; and by column-major index 0..15 (index = row + 4 * column).
  // Out-of-range indices throw std::out_of_range.
  float operator()(int row, int column) const;
  float& operator()(int row, int column);
  float operator[](int index) const;
  float& operator[](int index);

  Vector4 GetColumn(int index) const;
  Vector4 GetRow(int index) const;
  void SetColumn(int index, Vector4 column);
  void SetRow(int index, Vector4 row);
  // (m03, m13, m23).
  Vector3 GetPosition() const { return {m03, m13, m23}; }

  // Translation, then rotation, then scale applied to a point: T * R * S.
  static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
  void SetTRS(Vector3 position, Quaternion rotation, Vector3 scale) { *this = TRS(position, rotation, scale); }
  static Matrix4x4 Translate(Vector3 vector);
  static Matrix4x4 Rotate(Quaternion q);
  static Matrix4x4 Scale(Vector3 vector);
  // Camera-style matrix at from, looking at to (its +z toward to), with up as near upwards as can be.
  static Matrix4x4 LookAt(Vector3 from, Vector3 to, Vector3 up);
  // Projection matrices with OpenGL clip-space conventions (z in [-1, 1], camera looks down -z).
  static Matrix4x4 Perspective(float fovDeg, float aspect, float zNear, float zFar);
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
  static Matrix4x4 Frustum(float left, float right, float bottom, float top, float zNear, float zFar);

  // Inverse; a singular matrix gives Matrix4x4::zero.
  Matrix4x4 inverse() const;
  static Matrix4x4 Inverse(const Matrix4x4& m) { return m.inverse(); }
  Matrix4x4 transpose() const;
  static Matrix4x4 Transpose(const Matrix4x4& m) { return m.transpose(); }
  float determinant() const;
  static float Determinant(const Matrix4x4& m) { return m.determinant(); }
  bool isIdentity() const;
  // Rotation of the upper 3x3 with the column scales divided out (assumes no shear).
  Quaternion rotation() const;
  // Lengths of the first three columns (x negative when the 3x3 mirrors).
  Vector3 lossyScale() const;
  // True when the matrix is made of translation, rotation and scale only (no shear/projection).
  bool ValidTRS() const;

  // Projective transform: (M * (p, 1)).xyz divided by its w (no guard against w == 0).
  Vector3 MultiplyPoint(Vector3 point) const;
  // Affine transform: upper 3x4 times (p, 1); ignores the bottom row.
  Vector3 MultiplyPoint3x4(Vector3 point) const;
  // Upper 3x3 times v; ignores translation.
  Vector3 MultiplyVector(Vector3 vector) const;

  // Rows of "%F5\t%F5\t%F5\t%F5\n" or with a numeric format (see NumberText.h).
  std::string ToString() const { return ToString("F5"); }
  std::string ToString(std::string_view format) const;

  friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
  friend Vector4 operator*(const Matrix4x4& m, Vector4 v);
  // Column by column with Vector4 equality.
  friend bool operator==(const Matrix4x4& a, const Matrix4x4& b);
};

inline constexpr Matrix4x4 Matrix4x4::identity{Vector4{1.0f, 0.0f, 0.0f, 0.0f}, Vector4{0.0f, 1.0f, 0.0f, 0.0f},
                                               Vector4{0.0f, 0.0f, 1.0f, 0.0f}, Vector4{0.0f, 0.0f, 0.0f, 1.0f}};
inline constexpr Matrix4x4 Matrix4x4::zero{};

// Writes the shortest round-trip text of each number (diagnostics and test failure messages).
std::ostream& operator<<(std::ostream& os, const Matrix4x4& value);

}  // namespace engine
