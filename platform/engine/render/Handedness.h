#pragma once
// Conversion between the engine's left-handed frame and the right-handed frame of model files:
// both are y up and differ by a mirror. glTF (and what assimp hands out) puts the model facing
// +z, so it differs from the engine by a mirror of x; files of the older avatar format (VRM 0.x)
// face -z and differ by a mirror of z. Mirroring reverses the turning sense of every triangle,
// so triangle lists reverse their winding too. Every function is its own inverse, so the same
// calls convert a file's values into the engine and the engine's values into a file.
// Pure functions.

#include <cstdint>
#include <span>

#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/math/Vector4.h"

namespace engine::Handedness {

enum class MirrorAxis { X, Z };

constexpr Vector3 Point(Vector3 v, MirrorAxis axis = MirrorAxis::X) {
  return axis == MirrorAxis::X ? Vector3{-v.x, v.y, v.z} : Vector3{v.x, v.y, -v.z};
}
// A rotation R becomes S R S with S the mirror: the two axis components off the mirror change sign.
constexpr Quaternion Rotation(Quaternion q, MirrorAxis axis = MirrorAxis::X) {
  return axis == MirrorAxis::X ? Quaternion{q.x, -q.y, -q.z, q.w} : Quaternion{-q.x, -q.y, q.z, q.w};
}
// A tangent's w (the bitangent sign) flips with the frame.
constexpr Vector4 Tangent(Vector4 t, MirrorAxis axis = MirrorAxis::X) {
  return axis == MirrorAxis::X ? Vector4{-t.x, t.y, t.z, -t.w} : Vector4{t.x, t.y, -t.z, -t.w};
}
// S M S: elements in the mirrored axis's row or column (not both) change sign.
Matrix4x4 Matrix(const Matrix4x4& m, MirrorAxis axis = MirrorAxis::X);
// Swaps the second and third index of every whole triangle.
void ReverseWinding(std::span<int32_t> triangles);

}  // namespace engine::Handedness
