// The texts and numbers that the viewport helpers (lens undistortion, thumbnail capture, debug
// shapes, floor grid, slider number field) choose themselves: object, mesh and shader names,
// property names, the default category and number format, and the log messages. Documented in
// the README ("Viewport helpers").
#pragma once

#include <string_view>

namespace appweave::ViewportHelperValues {

// ---- lens undistortion ----------------------------------------------------------------------------

// Logged when new intrinsics cannot be computed; the input intrinsics are returned instead.
inline constexpr std::string_view kLensZeroSizeLog =
    "LensUndistortion: the image size is not positive; the intrinsics are kept";
inline constexpr std::string_view kLensDegenerateLog =
    "LensUndistortion: the undistorted image border spans no area; the intrinsics are kept";

// ---- thumbnail capture ------------------------------------------------------------------------------

// The filter shader of thumbnails: a 3 x 3 box blur of _MainTex, one source texel apart, with the
// texel size taken from the two integer properties (the target width and height in pixels).
inline constexpr std::string_view kThumbnailFilterShaderName = "Viewport/ThumbnailBoxBlur";
inline constexpr std::string_view kThumbnailWidthProperty = "_TargetWidth";
inline constexpr std::string_view kThumbnailHeightProperty = "_TargetHeight";
// The message of the null-reference error a capture without a filter material stops with.
inline constexpr std::string_view kThumbnailNoMaterialError = "ThumbnailCapture: the filter material is missing";

// ---- debug shapes -----------------------------------------------------------------------------------

// The object the shape registry creates for itself, and the category of shapes submitted with no
// (or an empty) category.
inline constexpr std::string_view kDebugDrawObjectName = "DebugDraw";
inline constexpr std::string_view kDefaultDebugCategory = "Default";

// ---- floor grid ---------------------------------------------------------------------------------------

// The name of the grid's mesh and of the child object that draws it.
inline constexpr std::string_view kFloorGridName = "FloorGrid";
// Logged (with the cell count after it) when the grid needs more vertices than 16-bit indices
// address; nothing is built.
inline constexpr std::string_view kFloorGridTooLargeLog =
    "FloorGrid: too many cells for a 16-bit index mesh; no grid is built. Cells: ";

// ---- slider number field --------------------------------------------------------------------------

// The number format of every number written to the field except the one written on attach (which
// is the shortest text that reads back to the slider's value).
inline constexpr std::string_view kDefaultNumberFormat = "F2";
// The error when the slider or the field is missing: lead, the object's name, tail.
inline constexpr std::string_view kNumberFieldMissingLead = "SliderNumberField on '";
inline constexpr std::string_view kNumberFieldMissingTail =
    "' needs both its slider and its input field; the component is switched off.";

}  // namespace appweave::ViewportHelperValues
