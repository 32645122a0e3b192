// `VectorExt`: copies of engine vectors and colours with one component replaced, and a
// do-nothing callback. Pure.
#pragma once

#include "platform/engine/math/Color.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/math/Vector4.h"

namespace appweave::VectorExt {

constexpr engine::Vector3 WithX(engine::Vector3 v, float x) { return {x, v.y, v.z}; }
constexpr engine::Vector3 WithY(engine::Vector3 v, float y) { return {v.x, y, v.z}; }
constexpr engine::Vector3 WithZ(engine::Vector3 v, float z) { return {v.x, v.y, z}; }
constexpr engine::Vector2 WithX2D(engine::Vector2 v, float x) { return {x, v.y}; }
constexpr engine::Vector2 WithY2D(engine::Vector2 v, float y) { return {v.x, y}; }
// The fourth component (a colour's alpha) replaced.
constexpr engine::Color WithW(engine::Color c, float w) { return {c.r, c.g, c.b, w}; }
constexpr engine::Vector4 WithW(engine::Vector4 v, float w) { return {v.x, v.y, v.z, w}; }
// Does nothing; a ready-made empty callback.
constexpr void Noop() {}

}  // namespace appweave::VectorExt
