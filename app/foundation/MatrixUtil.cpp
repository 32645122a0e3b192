/*
 * Reads and rewrites parts of a 4x4 transform whose column 3 holds the translation and whose
 * columns 0 to 2 hold the x, y and z axes, with their lengths as the scale. The setters change the
 * caller's matrix in place; the other operations return new values.
 */
#include "app/foundation/MatrixUtil.h"

#include "platform/engine/math/Vector4.h"
#include "platform/engine/base/Debug.h"

namespace appweave::MatrixUtil {
namespace {

engine::Vector3 Xyz(engine::Vector4 v) { return {v.x, v.y, v.z}; }

}  // namespace

void SetTranslation(engine::Matrix4x4& matrix, engine::Vector3 t) {
  matrix.m03 = t.x;
  matrix.m13 = t.y;
  matrix.m23 = t.z;
}

// Overwrites the whole upper 3x3, so with a unit quaternion any earlier scale is lost; set the
// rotation first and the scale after it.
void SetRotationAxes(engine::Matrix4x4& matrix, engine::Quaternion q) {
  const engine::Vector3 x = q * engine::Vector3::right;
  const engine::Vector3 y = q * engine::Vector3::up;
  const engine::Vector3 z = q * engine::Vector3::forward;
  matrix.m00 = x.x;
  matrix.m10 = x.y;
  matrix.m20 = x.z;
  matrix.m01 = y.x;
  matrix.m11 = y.y;
  matrix.m21 = y.z;
  matrix.m02 = z.x;
  matrix.m12 = z.y;
  matrix.m22 = z.z;
}

void SetScale(engine::Matrix4x4& matrix, engine::Vector3 s) {
  // Both parts are read before the assignment replaces the matrix. The new scale replaces the old
  // one instead of multiplying it, and shear is dropped.
  matrix = engine::Matrix4x4::TRS(GetTranslation(matrix), ExtractRotation(matrix), s);
}

engine::Vector3 GetTranslation(const engine::Matrix4x4& matrix) {
  return {matrix.m03, matrix.m13, matrix.m23};
}

engine::Quaternion ExtractRotation(const engine::Matrix4x4& matrix) {
  // Normalising four components gives a unit axis only while the column's fourth element is 0, as
  // in an affine matrix. Column 0 is not consulted, so a flipped x axis leaves no trace in the
  // rotation.
  const engine::Vector3 forward = Xyz(engine::Vector4::Normalize(matrix.GetColumn(2)));
  const engine::Vector3 up = Xyz(engine::Vector4::Normalize(matrix.GetColumn(1)));
  return engine::Quaternion::LookRotation(forward, up);
}

engine::Vector3 ExtractScale(const engine::Matrix4x4& matrix) {
  // Lengths carry no sign: a scale of (-2, 1, 1) comes back as (2, 1, 1).
  return {matrix.GetColumn(0).magnitude(), matrix.GetColumn(1).magnitude(),
          matrix.GetColumn(2).magnitude()};
}

engine::Vector3 AxisX(const engine::Matrix4x4& matrix) {
  return engine::Vector3::Normalize({matrix.m00, matrix.m10, matrix.m20});
}
engine::Vector3 AxisY(const engine::Matrix4x4& matrix) {
  return engine::Vector3::Normalize({matrix.m01, matrix.m11, matrix.m21});
}
engine::Vector3 AxisZ(const engine::Matrix4x4& matrix) {
  return engine::Vector3::Normalize({matrix.m02, matrix.m12, matrix.m22});
}

// The operands are swapped so that the result applies a first and then b to a column vector.
engine::Matrix4x4 Compose(const engine::Matrix4x4& a, const engine::Matrix4x4& b) { return b * a; }

engine::Matrix4x4 RelativeTo(const engine::Matrix4x4& a, const engine::Matrix4x4& b) {
  // Undoes Compose for an invertible b: RelativeTo(Compose(r, b), b) gives r, up to rounding.
  return b.inverse() * a;
}

engine::Matrix4x4 Mirror(engine::Vector3 axis, const engine::Matrix4x4& matrix) {
  engine::Matrix4x4 m = matrix;
  // Each test stands on its own; the axes are compared with the engine's approximate equality.
  if (axis == engine::Vector3::right) {
    // Equals S * M * S with S = diag(-1, 1, 1, 1) for an affine matrix: row 0 and column 0 change
    // sign, while m00 would flip twice and so stays. A translation x of 5 becomes -5.
    m.m01 = -m.m01;
    m.m02 = -m.m02;
    m.m03 = -m.m03;
    m.m10 = -m.m10;
    m.m20 = -m.m20;
  }
  if (axis == engine::Vector3::up) {
    engine::Debug::Log("MatrixUtil.Mirror: mirroring about the y axis is not supported; "
                       "the matrix is left unchanged");
  }
  if (axis == engine::Vector3::forward) {
    m.m02 = -m.m02;
    m.m12 = -m.m12;
    m.m20 = -m.m20;
    m.m21 = -m.m21;
    m.m23 = -m.m23;
  }
  return m;
}

}  // namespace appweave::MatrixUtil
