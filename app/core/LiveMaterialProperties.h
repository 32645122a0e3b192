// `LiveMaterialProperties`: names of the material properties through which the studio's live view
// drives the look of its characters: the clipping volume taken from the capture-area outline,
// the blend of the projected camera image, the warning tint and the usable image fraction. The
// character shaders read them by these names.
#pragma once

#include <string_view>

namespace appweave::LiveMaterialProperties {

// Clipping volume (engine frame, metres): x and z bounds of the outline, the floor height and the
// outline's line width.
inline constexpr std::string_view kClipMinX = "_ClipMinX";
inline constexpr std::string_view kClipMaxX = "_ClipMaxX";
inline constexpr std::string_view kClipFloor = "_ClipFloor";
inline constexpr std::string_view kClipWidth = "_ClipWidth";
inline constexpr std::string_view kClipMinZ = "_ClipMinZ";
inline constexpr std::string_view kClipMaxZ = "_ClipMaxZ";
// 0.25 while the camera image is projected onto the body, 1 otherwise.
inline constexpr std::string_view kProjectionBlend = "_ProjectionBlend";
inline constexpr std::string_view kTint = "_TintColor";
inline constexpr std::string_view kWindowFraction = "_WindowFraction";

inline constexpr float kClipFloorHeight = -0.05f;
inline constexpr float kProjectedBlend = 0.25f;
inline constexpr float kUnprojectedBlend = 1.0f;

}  // namespace appweave::LiveMaterialProperties
