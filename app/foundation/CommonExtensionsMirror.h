// Handedness flips of `CommonExtensions`: mirror positions and rotations across the y-z plane by
// negating float components. A mirrored position is (-x, y, z); a mirrored rotation is
// (x, -y, -z, w) or the equivalent (-x, y, z, -w). Used to exchange poses with the tracking
// service's frame, whose handedness is opposite to the engine's.
#pragma once

#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave::CommonExtensions {

// (-x, y, z).
constexpr engine::Vector3 MirrorPosition(engine::Vector3 p) { return {-p.x, p.y, p.z}; }
constexpr engine::Vector3 UnmirrorPosition(engine::Vector3 p) { return {-p.x, p.y, p.z}; }
constexpr engine::Vector3 MirrorX(engine::Vector3 p) { return {-p.x, p.y, p.z}; }
constexpr engine::Vector3 MirrorPositionX(engine::Vector3 p) { return {-p.x, p.y, p.z}; }

// (x, -y, -z, w).
constexpr engine::Quaternion MirrorRotation(engine::Quaternion q) { return {q.x, -q.y, -q.z, q.w}; }
constexpr engine::Quaternion UnmirrorRotation(engine::Quaternion q) {
  return {q.x, -q.y, -q.z, q.w};
}
constexpr engine::Quaternion MirrorXRotation(engine::Quaternion q) { return {q.x, -q.y, -q.z, q.w}; }
constexpr engine::Quaternion MirrorRotationX(engine::Quaternion q) { return {q.x, -q.y, -q.z, q.w}; }

// In place: x of the position negated / x of the position and y, z of the rotation negated /
// x of the position and x, w of the rotation negated.
constexpr void MirrorPositionInPlace(engine::Vector3& p) { p.x = -p.x; }
constexpr void UnmirrorPositionInPlace(engine::Vector3& p) { p.x = -p.x; }
constexpr void MirrorRotationInPlace(engine::Quaternion& q) {
  q.y = -q.y;
  q.z = -q.z;
}
constexpr void MirrorRotationInPlaceXW(engine::Quaternion& q) {
  q.x = -q.x;
  q.w = -q.w;
}
constexpr void MirrorPoseInPlace(engine::Vector3& p, engine::Quaternion& q) {
  MirrorPositionInPlace(p);
  MirrorRotationInPlace(q);
}
constexpr void UnmirrorPoseInPlace(engine::Vector3& p, engine::Quaternion& q) {
  MirrorPoseInPlace(p, q);
}
constexpr void MirrorPoseInPlaceXW(engine::Vector3& p, engine::Quaternion& q) {
  MirrorPositionInPlace(p);
  MirrorRotationInPlaceXW(q);
}

// Sign-bit flips by reference, as the exporters call them.
constexpr void FlipSignBitRef(float& v) { v = -v; }
constexpr void FlipSignBitsRef2(engine::Quaternion& q) { MirrorRotationInPlace(q); }
constexpr void FlipSignBitsRef3(engine::Vector3& p, engine::Quaternion& q) {
  MirrorPoseInPlace(p, q);
}
constexpr void FlipSignBitsRef4(engine::Vector3& p, engine::Quaternion& q) {
  MirrorPoseInPlaceXW(p, q);
}

}  // namespace appweave::CommonExtensions
