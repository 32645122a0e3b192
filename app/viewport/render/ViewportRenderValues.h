// The texts and numbers the view rendering chooses itself: shader, property, object and buffer
// names, the fixed box of hand statuses 90 and 99, the contour log wording and the pose overlay's
// dimming. Documented in the README ("View rendering"). Property names stay within 15 characters
// so setting them every frame allocates nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace appweave::ViewportRenderValues {

// ---- viewport renderer ----------------------------------------------------------------------------

// The reference camera image the calibration and hand boxes refer to (pixels).
inline constexpr std::int32_t kReferenceWidth = 1440;
inline constexpr std::int32_t kReferenceHeight = 1080;

// The far clip plane fitted to the target: at most this deep, and at least this far past the
// near plane (metres).
inline constexpr float kMaxFarClip = 4.0f;
inline constexpr float kFarClipMargin = 0.5f;

// The image shader: the picture times _ImageGain plus _ImageOffset, opaque. The offset comes from
// AppState::RenderParamA (0 by default), the gain from AppState::RenderParamB (0.8 by default).
inline constexpr std::string_view kImageShader = "Viewport/CameraImage";
// The profiler marker around each camera picture's upload.
inline constexpr std::string_view kUploadMarker = "ViewportRenderer.UploadImage";
inline constexpr std::string_view kImageOffsetProperty = "_ImageOffset";
inline constexpr std::string_view kImageGainProperty = "_ImageGain";

// The overlay shader: positions are normalised device coordinates (no matrices), per-vertex
// colour, alpha-blended, no depth test or write, no culling.
inline constexpr std::string_view kOverlayShader = "Viewport/NdcOverlay";

// The command buffer the callers' draw steps add to.
inline constexpr std::string_view kCommandBufferName = "ViewportRenderer";

// The calibration a projection material receives: the world-to-camera matrix, (fx, fy, 0, 0),
// (cx, cy, 0, 0) and (1440, 1080, 0, 0).
inline constexpr std::string_view kWorldToCameraProperty = "_WorldToCamera";
inline constexpr std::string_view kFocalLengthProperty = "_FocalLength";
inline constexpr std::string_view kPrincipalPointProperty = "_PrincipalPt";
inline constexpr std::string_view kImageSizeProperty = "_ImageSize";

// Names of the render camera's texture and of the renderer's material copies.
inline constexpr std::string_view kImageTextureName = "CameraImage";
inline constexpr std::string_view kImageMaterialName = "ViewImage";
inline constexpr std::string_view kOverlayMaterialName = "ViewOverlay";

// ---- observation overlays ---------------------------------------------------------------------------

// Statuses 90 and 99 draw only an outline of this box instead of the hand's own: centre x, centre
// y and side length in pixels of the 1440 x 1080 reference image (the image's centre, 300 pixels).
inline constexpr std::array<std::int32_t, 3> kFixedHandBox = {720, 540, 300};

// The information line of a contour set whose floats are too few for its points:
// "<lead><obj_id><points><point count><floats><float count><sizes><sizes joined by separator>".
inline constexpr std::string_view kContourShortLead = "Contour of object ";
inline constexpr std::string_view kContourShortPoints = " skipped: points ";
inline constexpr std::string_view kContourShortFloats = ", floats ";
inline constexpr std::string_view kContourShortSizes = ", group sizes [";
inline constexpr std::string_view kContourShortTail = "]";
inline constexpr std::string_view kContourSizeSeparator = ", ";

// ---- pose overlays ------------------------------------------------------------------------------------

// The shader both skeleton drawers draw joints and bones with: _Color, and two occluder masks
// written by the silhouette shader (_MaskTex, and _GlobalMask fed from the global texture
// kGlobalMaskTexture). A fragment behind an occluder of either mask is dimmed to kDimFactor of
// its colour; missing masks and the engine's black texture hide nothing. No depth test or write,
// so joints inside the body still show.
inline constexpr std::string_view kPoseOverlayShader = "Viewport/PoseOverlay";
inline constexpr std::string_view kColorProperty = "_Color";
inline constexpr std::string_view kMaskTextureProperty = "_MaskTex";
inline constexpr std::string_view kGlobalTextureProperty = "_GlobalMask";
inline constexpr std::string_view kGlobalMaskTexture = "_SkeletonMask";
inline constexpr float kDimFactor = 0.35f;
// A fragment counts as behind when it lies this much deeper than the occluder (metres).
inline constexpr float kOcclusionBias = 0.01f;

// The silhouette shader: every covered pixel gets alpha 0 and its view depth in red and green; the
// pass clears to white (alpha 1: no occluder). The depth is a 16-bit fixed-point value of
// kMaskDepthScale steps a metre, high byte in red, low byte in green (0 .. 64 m in 1/1024 m).
inline constexpr std::string_view kSilhouetteShader = "Viewport/Silhouette";
inline constexpr float kMaskDepthScale = 1024.0f;

// The command buffer of the silhouette pass.
inline constexpr std::string_view kSilhouetteBufferName = "SkeletonSilhouette";

// ---- frame lines and marker pair ---------------------------------------------------------------------

// The six line objects of a frame-line group, in the order they are made.
inline constexpr std::string_view kNearRectName = "NearRect";
inline constexpr std::string_view kFarRectName = "FarRect";
inline constexpr std::string_view kEdge0Name = "Edge0";
inline constexpr std::string_view kEdge1Name = "Edge1";
inline constexpr std::string_view kEdge3Name = "Edge3";
inline constexpr std::string_view kEdge2Name = "Edge2";

// ---- scene templates (ViewRenderTemplates) -------------------------------------------------------------

// A view's render texture (the reference image's size) and its depth bits.
inline constexpr std::int32_t kViewDepthBits = 24;
// The frame lines' width (metres) and shader.
inline constexpr float kFrameLineWidth = 0.005f;
inline constexpr std::string_view kLineShader = "Headless/LineRenderer";
// The contact markers: a flat box of this size (metres) in the two colours, unlit.
inline constexpr float kMarkerSide = 0.08f;
inline constexpr float kMarkerHeight = 0.01f;
inline constexpr std::string_view kMarkerShader = "Headless/UnlitColor";
inline constexpr float kMarkerColorA[4] = {1.0f, 0.5f, 0.0f, 1.0f};
inline constexpr float kMarkerColorB[4] = {0.0f, 0.6f, 1.0f, 1.0f};
// The skeleton overlays' occluder mask textures (pixels); the mask is looked up by the fragment's
// place in the view, so any size serves, at its resolution.
inline constexpr std::int32_t kMaskWidth = 640;
inline constexpr std::int32_t kMaskHeight = 360;

// ---- pipeline features (viewport copy, outline) ---------------------------------------------------------

// The layer whose opaque objects the views outline.
inline constexpr std::int32_t kOutlineLayer = 8;
// The outline feature's shaders, in the order its pass makes materials from them: composite A,
// composite B, mask B, mask A.
inline constexpr std::string_view kOverlayCompositeShaderA = "Viewport/OverlayCompositeA";
inline constexpr std::string_view kOverlayCompositeShaderB = "Viewport/OverlayCompositeB";
inline constexpr std::string_view kOverlayMaskShaderB = "Viewport/OverlayMaskB";
inline constexpr std::string_view kOverlayMaskShaderA = "Viewport/OverlayMaskA";
// The masks' global textures, the texel-size vector and ring width of composite B, the outline
// colour of both composites, and composite A's six values.
inline constexpr std::string_view kOverlayMaskTextureA = "_OverlayMaskA";
inline constexpr std::string_view kOverlayMaskTextureB = "_OverlayMaskB";
// Composite B's ring, built from its mask before the composite draws.
inline constexpr std::string_view kOverlayRingTextureB = "_OverlayRingB";
inline constexpr std::string_view kOverlayTexelProperty = "_OverlayTexel";
inline constexpr std::string_view kOverlayWidthProperty = "_OverlayWidth";
inline constexpr std::string_view kOverlayColorProperty = "_OverlayColor";
inline constexpr std::array<std::string_view, 6> kOverlayCompositeValues = {
    "_OverlayValue1", "_OverlayValue2", "_OverlayValue3", "_OverlayValue4", "_OverlayValue5", "_OverlayValue6"};
// The shader passes whose objects the masks draw (the built-in shaders' pass names first).
inline constexpr std::array<std::string_view, 4> kOverlayShaderTags = {"ForwardLit", "Unlit", "SRPDefaultUnlit",
                                                                       "Universal2D"};

}  // namespace appweave::ViewportRenderValues
