// `ObservationOverlays`: draws the tracking service's 2D observations of one object frame over a
// view that holds the camera picture: every entry's contours (filled and outlined), a box per
// observed hand coloured by its status, and on request the body and hand keypoint skeletons. All
// of it is immediate-mode geometry in normalised device coordinates, drawn into the view's target
// texture with pass 0 of the view's overlay material, a few batches per frame (one per polygon
// fill, polygon outline, skeleton and box bar).
//
// Pixel spaces: contour and keypoint coordinates are pixels of the received picture (y down from
// its top row, as the service sends them), hand boxes pixels of the 1440 x 1080 reference image.
// The scratch buffers are kept between frames (no allocation once warm). Main thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/tracking/proto/objs_frame.pb.h"
#include "app/viewport/render/ObservationReading.h"
#include "app/viewport/render/OutlineThinning.h"
#include "app/viewport/render/PolygonTriangulator.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/RenderTexture.h"

namespace appweave {

// The view the overlays draw into: its target texture, the size of the picture it shows (the
// space of contours and keypoints) and the material whose pass 0 draws them. All must be set.
struct OverlayView {
  engine::Ref<engine::RenderTexture> Target;
  std::int32_t ImageWidth = 0;
  std::int32_t ImageHeight = 0;
  engine::Ref<engine::Material> Material;
};

class ObservationOverlays {
 public:
  using Edge = std::pair<std::int32_t, std::int32_t>;
  // The 17 body keypoints' 18 edges and the 21 hand keypoints' 23 edges, in drawing order.
  static const std::array<Edge, 18> kBodyEdges;
  static const std::array<Edge, 23> kHandEdges;
  // A body keypoint below this confidence (or not a number) is missing.
  static constexpr float kMinConfidence = 0.3f;
  // Contour points filled in one frame: a group that does not fit in what is left is drawn as an
  // outline only (and a notice logged once per run), so a frame the link accepts, however large
  // its contours, is drawn in bounded time.
  static constexpr std::size_t kFilledPointsPerFrame = 16384;
  // Contour points outlined edge by edge in one frame: a group that does not fit in what is left
  // is stroked along its thinned segments (OutlineThinning), each within kOutlineTolerancePixels
  // target pixels of it, so that the outlines' cost follows their length on screen rather than
  // their point count (tens of thousands of points a few pixels apart drew each pixel many times).
  static constexpr std::size_t kExactOutlinePointsPerFrame = 4096;
  static constexpr float kOutlineTolerancePixels = 0.5f;

  // The overlays of one frame: contours, hand boxes, then (when drawKeypoints) the skeletons.
  void DrawObservations(const OverlayView& view, const link::ObjsFrame& frame, bool drawKeypoints);

  // Fills (within the frame's fill budget) and outlines every group, edge by edge within the
  // frame's budget of exact outlines, else thinned (AppState::HighlightContours picks the colours).
  void DrawContours(const OverlayView& view, const ContourGroups& groups);
  // Every entry's body skeleton (field 12) and hand skeletons (fields 13 and 14).
  void DrawKeypointSkeletons(const OverlayView& view, const link::ObjsFrame& frame);
  // The box of side size centred on (x, y) (reference pixels) filled, then outlined.
  static void DrawFilledBox(const OverlayView& view, float x, float y, float size, engine::Color fill,
                            engine::Color outline);
  // Four 5-pixel bars (reference pixels) along the box's sides.
  static void DrawBoxOutline(const OverlayView& view, float x, float y, float size, engine::Color colour);
  // One quad of w x h reference pixels centred on (cx, cy); the target and pass must be set.
  static void DrawImageRect(float cx, float cy, float w, float h, engine::Color colour);
  // The triangulated polygon (picture pixels) in one batch; nothing for fewer than 3 points.
  void FillPolygon(const OverlayView& view, std::span<const engine::Vector2> points, engine::Color colour);
  // A quad of the thickness (target pixels) along every edge, the closing edge included, or when
  // thinned along every thinned segment (reaching kOutlineTolerancePixels past its ends); nothing
  // for fewer than 2 points.
  void StrokePolygon(const OverlayView& view, std::span<const engine::Vector2> points, engine::Color colour,
                     float thickness, bool thinned);
  // The edges between present points (target pixels; present[i] != 0), then a square on every
  // present point, in one batch.
  static void DrawSkeleton2D(const OverlayView& view, std::span<const engine::Vector2> points,
                             std::span<const std::uint8_t> present, std::span<const Edge> edges,
                             engine::Color lineColour, engine::Color jointColour, float lineWidth, float jointSize);
  // A picture pixel as a pixel of the target texture (x right, y up from its first row).
  static engine::Vector2 ImageToTargetPixels(const OverlayView& view, engine::Vector2 p);
  // A target pixel as a vertex in normalised device coordinates at depth 0.
  static void EmitPixelVertex(const OverlayView& view, engine::Vector2 q);
  // A hand box's outline colour: white for status 0, magenta for 2 and 3, black otherwise.
  static engine::Color OutlineColorForStatus(std::uint32_t status);

 private:
  void DrawHandBoxes(const OverlayView& view, const link::ObjEntry& entry);

  ContourGroups contours_;
  PolygonTriangulator triangulator_;
  OutlineThinning thinning_;
  std::vector<std::int32_t> triangles_;
  std::vector<engine::Vector2> mapped_;
  std::vector<std::uint8_t> present_;
  std::string problem_;
};

}  // namespace appweave
