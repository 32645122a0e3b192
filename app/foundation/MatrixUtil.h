// `MatrixUtil`: translation, rotation axes and scale of 4x4 transform matrices; extraction of
// rotation and scale, composition and mirroring. Pure functions over the engine's value types.
//
// Matrices are column-major (element mRC in row R, column C; translation in column 3); the
// product B * A applies A first. Thread-agnostic: no state.
#pragma once

#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave::MatrixUtil {

// m03, m13, m23 = t; nothing else changes.
void SetTranslation(engine::Matrix4x4& matrix, engine::Vector3 t);
// Rows 0-2 of columns 0, 1, 2 = q * right, q * up, q * forward (unit axes; any scale in the
// columns is overwritten). Row 3 and column 3 are unchanged.
void SetRotationAxes(engine::Matrix4x4& matrix, engine::Quaternion q);
// The matrix becomes TRS(its translation, ExtractRotation(matrix), s).
void SetScale(engine::Matrix4x4& matrix, engine::Vector3 s);
// (m03, m13, m23).
engine::Vector3 GetTranslation(const engine::Matrix4x4& matrix);
// LookRotation(forward = column 2, up = column 1), each column first normalised as a
// four-component vector (zero at a length of 1e-5 or less) and cut to three components. For a
// TRS matrix with positive scale this is its rotation.
engine::Quaternion ExtractRotation(const engine::Matrix4x4& matrix);
// Four-component lengths of columns 0, 1 and 2 (the scale of a TRS matrix).
engine::Vector3 ExtractScale(const engine::Matrix4x4& matrix);
// Rows 0-2 of column 0, 1 or 2, normalised (zero at a length of 1e-5 or less).
engine::Vector3 AxisX(const engine::Matrix4x4& matrix);
engine::Vector3 AxisY(const engine::Matrix4x4& matrix);
engine::Vector3 AxisZ(const engine::Matrix4x4& matrix);
// B * A: the matrix that applies A first, then B.
engine::Matrix4x4 Compose(const engine::Matrix4x4& a, const engine::Matrix4x4& b);
// inverse(B) * A: A expressed relative to B (a singular B gives the zero matrix's product).
engine::Matrix4x4 RelativeTo(const engine::Matrix4x4& a, const engine::Matrix4x4& b);
// Mirrored copy. An axis equal to right (direction equality) negates m01, m02, m03, m10, m20;
// equal to forward negates m02, m12, m20, m21, m23. Mirroring about up is not performed: the
// matrix is returned unchanged and one information-level line is logged. The bottom row is never
// changed.
engine::Matrix4x4 Mirror(engine::Vector3 axis, const engine::Matrix4x4& matrix);

}  // namespace appweave::MatrixUtil
