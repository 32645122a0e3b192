#pragma once
// Corner points shared by the kit's angular meshes and their outlines: the square pyramid (base
// corners B1..B4 in y = 0, apex A) and the bone (tail T, head H, waist corners W1..W4 of
// half-width 1/7 at z = 0.2).

#include "platform/engine/math/Vector3.h"

namespace appweave::GlShapeCorners {

using engine::Vector3;

inline constexpr Vector3 B1{-0.5f, 0.0f, -0.5f};
inline constexpr Vector3 B2{0.5f, 0.0f, -0.5f};
inline constexpr Vector3 B3{0.5f, 0.0f, 0.5f};
inline constexpr Vector3 B4{-0.5f, 0.0f, 0.5f};
inline constexpr Vector3 A{0.0f, 1.0f, 0.0f};

inline constexpr float kBoneHalfWidth = 1.0f / 7.0f;
inline constexpr Vector3 T{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 H{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 W1{-kBoneHalfWidth, -kBoneHalfWidth, 0.2f};
inline constexpr Vector3 W2{-kBoneHalfWidth, kBoneHalfWidth, 0.2f};
inline constexpr Vector3 W3{kBoneHalfWidth, kBoneHalfWidth, 0.2f};
inline constexpr Vector3 W4{kBoneHalfWidth, -kBoneHalfWidth, 0.2f};

// One step of an n-segment circle in degrees (single precision) and the degrees-to-radians
// factor the kit's curved geometry uses.
inline float StepDegrees(int segments) { return 360.0f / static_cast<float>(segments); }
inline constexpr float kDegToRad = 0.01745329f;

}  // namespace appweave::GlShapeCorners
