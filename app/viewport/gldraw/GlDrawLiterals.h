// The names and texts the immediate drawing kit chooses itself: its two shaders and their
// properties, the names of its materials and meshes, its fixed key light and its messages.
// Documented in the README ("Immediate drawing kit").
#pragma once

#include <string_view>

#include "platform/engine/math/Vector3.h"

namespace appweave::GlDrawLiterals {

// ---- shaders -----------------------------------------------------------------------------------

// Immediate-mode lines, triangles and quads: the engine's vertex-colour shader (vertex colour ×
// _Color, state from the five integer properties below).
inline constexpr std::string_view kLineShader = "Headless/VertexColor";
// Cached meshes: the kit's own shader (GlDrawSolidShader.h).
inline constexpr std::string_view kSolidShader = "Appweave/GlDrawSolid";

// The integer state properties both shaders read (the engine's blend, cull and compare codes).
inline constexpr std::string_view kSrcBlend = "_SrcBlend";
inline constexpr std::string_view kDstBlend = "_DstBlend";
inline constexpr std::string_view kCull = "_Cull";
inline constexpr std::string_view kZWrite = "_ZWrite";
inline constexpr std::string_view kZTest = "_ZTest";
// The solid shader's colour and its two float parameters: A, the shading strength (0 flat, the
// kit starts it at 0.25); B, where the light comes from (1 the camera, 0 the fixed key light
// below; the shader's default is 0).
inline constexpr std::string_view kColor = "_Color";
inline constexpr std::string_view kShading = "_Shading";
inline constexpr std::string_view kCameraLight = "_CameraLight";
// The direction the fixed key light travels (world space; from above, front left).
inline constexpr engine::Vector3 kKeyLightDirection{0.4f, -0.8f, 0.45f};

// ---- objects the kit makes (short names: the GL call log copies them) -----------------------

inline constexpr std::string_view kLineMaterialName = "GlDrawLine";
inline constexpr std::string_view kSolidMaterialName = "GlDrawSolid";
inline constexpr std::string_view kScratchMeshName = "GlDrawScratch";
inline constexpr std::string_view kDiscMeshName = "GlDrawDisc";
inline constexpr std::string_view kConeMeshName = "GlDrawCone";
inline constexpr std::string_view kPyramidMeshName = "GlDrawPyramid";
inline constexpr std::string_view kBoneMeshName = "GlDrawBone";

// ---- messages (information level) -------------------------------------------------------------

inline constexpr std::string_view kNotInBatch = "GlDraw: drawing outside GlDrawBegin/GlDrawEnd; nothing drawn";
inline constexpr std::string_view kBatchAlreadyOpen = "GlDraw: GlDrawBegin inside an open batch; the batch keeps its camera";
inline constexpr std::string_view kNoBatchToEnd = "GlDraw: GlDrawEnd without an open batch";
inline constexpr std::string_view kNoCamera = "GlDraw: GlDrawBegin found no camera rendering and no main camera; no batch opened";

}  // namespace appweave::GlDrawLiterals
