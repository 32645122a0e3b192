// The texts and numbers that the studio's scene view components (orbit camera, transform markers,
// polyline sets, area box, floor markers, ground ring, point cloud mesh) choose themselves: the
// material colour property, object names, the scene settings of their templates and materials,
// and the studio scene's camera rig. Documented in the README ("Scene view components").
#pragma once

#include <string_view>

#include "platform/engine/math/Color.h"
#include "platform/engine/math/Vector3.h"

namespace appweave::ViewSceneValues {

// ---- shared -------------------------------------------------------------------------------------

// The colour property of every marker and line material (the built-in shaders' colour).
inline constexpr std::string_view kColourProperty = "_Color";
// Flat colour (markers, ring, points) and vertex colour × material colour (lines).
inline constexpr std::string_view kFlatShader = "Headless/UnlitColor";
inline constexpr std::string_view kLineShader = "Headless/LineRenderer";

// ---- transform markers ----------------------------------------------------------------------------

// The marker template: a sphere of diameter 1 (scaled to the marker size every frame) in white.
inline constexpr std::string_view kTransformMarkerName = "TransformMarker";
// The parent-line template: 1 unit wide (the overlay writes both end widths).
inline constexpr std::string_view kMarkerLineName = "TransformMarkerLine";
// Perspective sizes per metre of camera distance: a marker 1.5 cm across and a line 2 mm wide
// seen from 1 m.
inline constexpr float kMarkerSizeFactor = 0.015f;
inline constexpr float kLineWidthFactor = 0.002f;

// ---- polyline sets --------------------------------------------------------------------------------

inline constexpr std::string_view kPolylineRootName = "PolylineSet";
inline constexpr std::string_view kPolylineLineName = "PolylineSetLine";

// ---- area box -------------------------------------------------------------------------------------

// The three groups of edge copies under the box.
inline constexpr std::string_view kAreaBottomGroupName = "AreaBoxBottom";
inline constexpr std::string_view kAreaVerticalGroupName = "AreaBoxVerticals";
inline constexpr std::string_view kAreaTopGroupName = "AreaBoxTop";
// The edge template, its width and colour, and the box's height until a caller sets one.
inline constexpr std::string_view kAreaLineName = "AreaBoxLine";
inline constexpr float kAreaLineWidth = 0.01f;
inline constexpr engine::Color kAreaLineColour{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr float kAreaBoxHeight = 2.0f;
// The render layer of the studio's area box edges, so that its main camera can leave them out
// while its tracking view still draws them.
inline constexpr int kAreaLayer = 10;

// ---- floor markers -------------------------------------------------------------------------------

// A marker object is named this prefix followed by its object id in decimal.
inline constexpr std::string_view kFloorMarkerPrefix = "FloorMarker_";
// The marker template: two flat discs 20 cm across, one per look (first: white, second: amber).
inline constexpr std::string_view kFloorMarkerTemplateName = "FloorMarker";
inline constexpr std::string_view kFloorMarkerFirstName = "FirstLook";
inline constexpr std::string_view kFloorMarkerSecondName = "SecondLook";
inline constexpr float kFloorMarkerDiameter = 0.2f;
inline constexpr float kFloorMarkerThickness = 0.005f;
inline constexpr engine::Color kFloorMarkerFirstColour{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr engine::Color kFloorMarkerSecondColour{1.0f, 0.62f, 0.0f, 1.0f};

// ---- ground ring and point cloud mesh ---------------------------------------------------------------------

inline constexpr std::string_view kGroundRingMeshName = "GroundRing";
inline constexpr std::string_view kPointCloudMeshName = "PointCloudMesh";

// ---- the studio scene's camera rig ----------------------------------------------------------------------

// The orbit pivot (also the presets' pivot height) and the camera's start position: 4 m in front
// of a standing character, at eye height, looking at its middle.
inline constexpr float kPivotHeight = 1.0f;
inline constexpr engine::Vector3 kCameraStartPosition{0.0f, 1.5f, 4.0f};

}  // namespace appweave::ViewSceneValues
