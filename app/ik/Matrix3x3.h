// `Matrix3x3`: a 3x3 float matrix stored row-major (m00, m01, m02, m10, ...), with the few
// operations of the three-parameter least-squares solve. A value type; no allocation.
#pragma once

#include "platform/engine/math/Vector3.h"

namespace appweave {

struct Matrix3x3 {
  float m00 = 0.0f, m01 = 0.0f, m02 = 0.0f;
  float m10 = 0.0f, m11 = 0.0f, m12 = 0.0f;
  float m20 = 0.0f, m21 = 0.0f, m22 = 0.0f;

  constexpr Matrix3x3() = default;
  // From three column vectors.
  constexpr Matrix3x3(engine::Vector3 c0, engine::Vector3 c1, engine::Vector3 c2)
      : m00(c0.x), m01(c1.x), m02(c2.x), m10(c0.y), m11(c1.y), m12(c2.y), m20(c0.z), m21(c1.z), m22(c2.z) {}

  static const Matrix3x3 identity;

  Matrix3x3 Transpose() const;
  float Determinant() const;
  // Solves this * x = rhs by Cramer's rule. |det| < 1e-10 gives false with x = (0, 0, 0).
  bool Solve(engine::Vector3& x, engine::Vector3 rhs) const;

  friend Matrix3x3 operator*(const Matrix3x3& a, const Matrix3x3& b);
  friend engine::Vector3 operator*(const Matrix3x3& m, engine::Vector3 v);
};

inline constexpr Matrix3x3 Matrix3x3::identity{engine::Vector3(1.0f, 0.0f, 0.0f), engine::Vector3(0.0f, 1.0f, 0.0f),
                                               engine::Vector3(0.0f, 0.0f, 1.0f)};

}  // namespace appweave
