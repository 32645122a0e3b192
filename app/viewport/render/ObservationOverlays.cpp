/*
 * Turns one frame of tracking results into coloured quads and triangles over the camera picture.
 * DrawObservations gathers the contours of all entries, then draws contours, hand boxes and, on
 * request, skeletons, in that order. Contours and keypoints pass from picture pixels to target
 * pixels in ImageToTargetPixels and on to device coordinates in EmitPixelVertex, while boxes go
 * there directly from reference pixels in DrawImageRect. An OverlayPass must be alive while
 * vertices are emitted. Polygons and skeletons share the scratch vector mapped_, so its contents
 * last only until the next one is drawn.
 */
#include "app/viewport/render/ObservationOverlays.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/core/AppState.h"
#include "app/foundation/NamedColorTable.h"
#include "app/foundation/VectorExt.h"
#include "app/viewport/render/ViewportRenderValues.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/SystemInfo.h"
#include "platform/engine/render/GL.h"
#include "platform/engine/render/Graphics.h"

namespace appweave {

namespace {

namespace values = ViewportRenderValues;
using engine::Color;
using engine::GL;
using engine::Vector2;

const Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const Color kRed(1.0f, 0.0f, 0.0f, 1.0f);
const Color kBlue(0.0f, 0.0f, 1.0f, 1.0f);
const Color kGray(0.5f, 0.5f, 0.5f, 1.0f);
const Color kBodyLine(1.0f, 0.92156863f, 0.015686275f, 1.0f);
constexpr float kBarPixels = 5.0f;
constexpr float kHandScale = 0.6f;
constexpr std::uint32_t kStatusHidden = 1;
constexpr std::uint32_t kStatusSeen = 0;
// Hands with either of these statuses get an outline at kFixedHandBox, whatever their own anchor
// says.
constexpr std::uint32_t kStatusFixedA = 90;
constexpr std::uint32_t kStatusFixedB = 99;

// Whether the outline-only notice was logged in this run.
bool outlineOnlyNoted = false;

// Sets the view's target and the overlay pass for one group of batches, and the target back to
// none afterwards.
class OverlayPass {
 public:
  explicit OverlayPass(const OverlayView& view) {
    engine::Graphics::SetRenderTarget(view.Target);
    view.Material->SetPass(0);
  }
  // Sets no target rather than the previous one, so when passes are nested the end of the inner
  // one also unbinds the outer one's target.
  ~OverlayPass() { engine::Graphics::SetRenderTarget({}); }
  OverlayPass(const OverlayPass&) = delete;
  OverlayPass& operator=(const OverlayPass&) = delete;
};

float TargetWidth(const OverlayView& view) { return static_cast<float>(view.Target->width()); }
float TargetHeight(const OverlayView& view) { return static_cast<float>(view.Target->height()); }
float MinTargetSide(const OverlayView& view) { return std::min(TargetWidth(view), TargetHeight(view)); }

// The quad of width w along a -> b: a + n, b + n, b - n, a - n with n the left normal times w / 2.
// Nothing when the two points coincide.
void EmitSegmentQuad(const OverlayView& view, Vector2 a, Vector2 b, float width) {
  const Vector2 d = b - a;
  // The negated comparison also returns for a NaN length, not just for zero, where no normal
  // exists.
  if (!(d.sqrMagnitude() > 0.0f)) return;
  // From (0, 0) to (10, 0) at width 4, n is (0, 2) and the corners are (0, 2), (10, 2), (10, -2)
  // and (0, -2).
  const Vector2 n = Vector2(-d.y, d.x).normalized() * (width * 0.5f);
  ObservationOverlays::EmitPixelVertex(view, a + n);
  ObservationOverlays::EmitPixelVertex(view, b + n);
  ObservationOverlays::EmitPixelVertex(view, b - n);
  ObservationOverlays::EmitPixelVertex(view, a - n);
}

}  // namespace

// Indices run from 0 to 16. DrawSkeleton2D skips an edge whose index lies past the received
// points, so a shorter list still draws what it has.
const std::array<ObservationOverlays::Edge, 18> ObservationOverlays::kBodyEdges = {{
    {0, 1}, {0, 2}, {1, 3}, {2, 4}, {0, 5}, {0, 6}, {5, 6}, {5, 7}, {7, 9},
    {6, 8}, {8, 10}, {5, 11}, {6, 12}, {11, 12}, {11, 13}, {13, 15}, {12, 14}, {14, 16},
}};

// Five chains of four edges start at point 0 and end at 4, 8, 12, 16 and 20; the last three edges
// join points 5, 9, 13 and 17 across the chains.
const std::array<ObservationOverlays::Edge, 23> ObservationOverlays::kHandEdges = {{
    {0, 1}, {1, 2}, {2, 3}, {3, 4}, {0, 5}, {5, 6}, {6, 7}, {7, 8}, {0, 9}, {9, 10}, {10, 11}, {11, 12},
    {0, 13}, {13, 14}, {14, 15}, {15, 16}, {0, 17}, {17, 18}, {18, 19}, {19, 20}, {5, 9}, {9, 13}, {13, 17},
}};

Color ObservationOverlays::OutlineColorForStatus(std::uint32_t status) {
  if (status == kStatusSeen) return kWhite;
  if (status == 2 || status == 3) return Color(1.0f, 0.0f, 1.0f, 1.0f);
  return Color(0.0f, 0.0f, 0.0f, 1.0f);
}

Vector2 ObservationOverlays::ImageToTargetPixels(const OverlayView& view, Vector2 p) {
  // The picture size is a divisor here, so neither side may be zero. In a picture 1000 high, y =
  // 250 gives v = 0.25, which the flip below turns into 0.75, or row 375 of a target 500 high.
  const float u = p.x / static_cast<float>(view.ImageWidth);
  float v = p.y / static_cast<float>(view.ImageHeight);
  // The service's pictures count rows from the top; without the device's top-row start, target
  // rows count from the bottom.
  if (!engine::SystemInfo::graphicsUVStartsAtTop()) v = 1.0f - v;
  return Vector2(u * TargetWidth(view), v * TargetHeight(view));
}

void ObservationOverlays::EmitPixelVertex(const OverlayView& view, Vector2 q) {
  // Maps 0 .. width onto -1 .. 1: on a target 800 wide, q.x = 600 gives 2 x 600 / 800 - 1 = 0.5.
  GL::Vertex3(2.0f * q.x / TargetWidth(view) - 1.0f, 2.0f * q.y / TargetHeight(view) - 1.0f, 0.0f);
}

void ObservationOverlays::DrawImageRect(float cx, float cy, float w, float h, Color colour) {
  const float width = static_cast<float>(values::kReferenceWidth);
  const float height = static_cast<float>(values::kReferenceHeight);
  Vector2 lo((cx - w / 2.0f) / width, (cy - h / 2.0f) / height);
  Vector2 hi((cx + w / 2.0f) / width, (cy + h / 2.0f) / height);
  if (!engine::SystemInfo::graphicsUVStartsAtTop()) {
    // After the flip lo.y is the larger of the two for a positive height. The four vertices still
    // go round the rectangle, only in the opposite direction.
    lo.y = 1.0f - lo.y;
    hi.y = 1.0f - hi.y;
  }
  // Fractions 0 .. 1 become device coordinates -1 .. 1: a quad 144 wide centred on x = 720 of 1440
  // spans 0.45 to 0.55, hence -0.1 to 0.1.
  lo = lo * 2.0f - Vector2(1.0f, 1.0f);
  hi = hi * 2.0f - Vector2(1.0f, 1.0f);
  GL::Begin(GL::QUADS);
  GL::Color(colour);
  GL::Vertex3(lo.x, lo.y, 0.0f);
  GL::Color(colour);
  GL::Vertex3(hi.x, lo.y, 0.0f);
  GL::Color(colour);
  GL::Vertex3(hi.x, hi.y, 0.0f);
  GL::Color(colour);
  GL::Vertex3(lo.x, hi.y, 0.0f);
  GL::End();
}

void ObservationOverlays::DrawBoxOutline(const OverlayView& view, float x, float y, float size, Color colour) {
  const OverlayPass pass(view);
  // Each bar is centred on its side of the box, so the outline reaches 2.5 reference pixels both
  // inside and outside it.
  DrawImageRect(x, y - size / 2.0f, size, kBarPixels, colour);
  DrawImageRect(x + size / 2.0f, y, kBarPixels, size, colour);
  DrawImageRect(x, y + size / 2.0f, size, kBarPixels, colour);
  DrawImageRect(x - size / 2.0f, y, kBarPixels, size, colour);
}

void ObservationOverlays::DrawFilledBox(const OverlayView& view, float x, float y, float size, Color fill,
                                        Color outline) {
  const OverlayPass pass(view);
  DrawImageRect(x, y, size, size, fill);
  // Has to come last: the OverlayPass inside DrawBoxOutline unbinds the target when it ends, so a
  // fill drawn after it would miss the view.
  DrawBoxOutline(view, x, y, size, outline);
}

// Opens no pass of its own; the caller's OverlayPass must be active, as it is in DrawContours.
void ObservationOverlays::FillPolygon(const OverlayView& view, std::span<const Vector2> points, Color colour) {
  if (points.size() < 3) return;
  mapped_.clear();
  for (const Vector2 p : points) mapped_.push_back(ImageToTargetPixels(view, p));
  triangulator_.Triangulate(mapped_, triangles_);
  GL::Begin(GL::TRIANGLES);
  GL::Color(colour);
  // The triangles are indices into mapped_, which therefore must not change between triangulation
  // and this loop.
  for (const std::int32_t i : triangles_) EmitPixelVertex(view, mapped_[static_cast<size_t>(i)]);
  GL::End();
}

void ObservationOverlays::StrokePolygon(const OverlayView& view, std::span<const Vector2> points, Color colour,
                                        float thickness, bool thinned) {
  if (points.size() < 2) return;
  mapped_.clear();
  for (const Vector2 p : points) mapped_.push_back(ImageToTargetPixels(view, p));
  GL::Begin(GL::QUADS);
  GL::Color(colour);
  const size_t n = mapped_.size();
  if (thinned) {
    // Thousands of quads a few pixels apart would draw each pixel many times over. Each segment
    // reaches the tolerance past its ends: where two meet at a turn, their quads' square ends
    // would leave open the wedge the turn makes on its outer side (thickness / 2 x tan(turn / 2)
    // deep: 0.37 pixel at the 13 degree turns of a 100-pixel circle's segments).
    for (const OutlineThinning::Segment& s : thinning_.Thin(mapped_, kOutlineTolerancePixels)) {
      const Vector2 d = s.To - s.From;
      const float length = d.magnitude();
      // Skips a segment without length before the division by length below.
      if (!(length > 0.0f)) continue;
      // Half a pixel along the segment's direction: from (0, 0) to (10, 0) the quad runs from x =
      // -0.5 to x = 10.5.
      const Vector2 reach = d * (kOutlineTolerancePixels / length);
      EmitSegmentQuad(view, s.From - reach, s.To + reach, thickness);
    }
  } else {
    // The modulo joins the last point back to the first.
    for (size_t i = 0; i < n; ++i) EmitSegmentQuad(view, mapped_[i], mapped_[(i + 1) % n], thickness);
  }
  GL::End();
}

void ObservationOverlays::DrawContours(const OverlayView& view, const ContourGroups& groups) {
  const OverlayPass pass(view);
  Color fill = kGray;
  Color outline = kGray;
  if (AppState::HighlightContours) {
    const Color& named = NamedColorTable::Colors()[24];
    fill = VectorExt::WithW(named, 0.3f);
    outline = VectorExt::WithW(named, 0.8f);
  }
  // With a shorter target side of 1080 pixels this is 6.48; up to 333 pixels the floor of 2
  // applies.
  const float thickness = std::max(2.0f, 0.006f * MinTargetSide(view));
  // Both budgets are spent in group order, and a group too large for the remainder takes nothing
  // from it, so a smaller one later may still fit. Groups of 10000, 8000 and 6000 points leave
  // 6384 after the first: the second is not filled, the third is. All three exceed 4096 and get
  // thinned outlines.
  std::size_t fillLeft = kFilledPointsPerFrame;
  std::size_t exactLeft = kExactOutlinePointsPerFrame;
  std::size_t outlinedOnly = 0;
  for (const ContourGroups::Group& group : groups.Groups()) {
    const std::span<const Vector2> points = groups.PointsOf(group);
    if (group.Count <= fillLeft) {
      FillPolygon(view, points, fill);
      fillLeft -= group.Count;
    } else {
      outlinedOnly += group.Count;
    }
    const bool exact = group.Count <= exactLeft;
    if (exact) exactLeft -= group.Count;
    StrokePolygon(view, points, outline, thickness, !exact);
  }
  if (outlinedOnly > 0 && !outlineOnlyNoted) {
    // Once per run: a service that keeps sending such frames would otherwise fill the log.
    outlineOnlyNoted = true;
    engine::Debug::LogWarning("Contours past " + std::to_string(kFilledPointsPerFrame) +
                              " points in one frame are drawn as outlines only (" + std::to_string(outlinedOnly) +
                              " points outlined in this frame)");
  }
}

void ObservationOverlays::DrawSkeleton2D(const OverlayView& view, std::span<const Vector2> points,
                                         std::span<const std::uint8_t> present, std::span<const Edge> edges,
                                         Color lineColour, Color jointColour, float lineWidth, float jointSize) {
  // Only the length of points is checked, so present must be at least as long.
  const auto has = [&](std::int32_t i) {
    return i >= 0 && static_cast<size_t>(i) < points.size() && present[static_cast<size_t>(i)] != 0;
  };
  GL::Begin(GL::QUADS);
  GL::Color(lineColour);
  for (const Edge& edge : edges) {
    if (!has(edge.first) || !has(edge.second)) continue;
    EmitSegmentQuad(view, points[static_cast<size_t>(edge.first)], points[static_cast<size_t>(edge.second)], lineWidth);
  }
  // The colour applies to the vertices that follow it, which lets lines and joints share one
  // batch.
  GL::Color(jointColour);
  const float h = jointSize / 2.0f;
  for (size_t i = 0; i < points.size(); ++i) {
    if (present[i] == 0) continue;
    const Vector2 p = points[i];
    EmitPixelVertex(view, Vector2(p.x - h, p.y - h));
    EmitPixelVertex(view, Vector2(p.x + h, p.y - h));
    EmitPixelVertex(view, Vector2(p.x + h, p.y + h));
    EmitPixelVertex(view, Vector2(p.x - h, p.y + h));
  }
  GL::End();
}

void ObservationOverlays::DrawKeypointSkeletons(const OverlayView& view, const link::ObjsFrame& frame) {
  const OverlayPass pass(view);
  // A shorter side of 1080 pixels gives lines of 4.32 and joints of 10.8; up to 500 pixels they
  // stay at 2 and 5.
  const float lineWidth = std::max(2.0f, 0.004f * MinTargetSide(view));
  const float jointSize = 2.5f * lineWidth;
  for (const link::ObjEntry& entry : frame.objs()) {
    if (entry.has_image_keypoints() && !entry.image_keypoints().keypoints().empty()) {
      const std::string_view bytes = entry.image_keypoints().keypoints();
      // Twelve bytes a point: x, y and confidence. The division drops an incomplete last point, so
      // 30 bytes give 2 points.
      const size_t count = bytes.size() / 12;
      mapped_.clear();
      present_.clear();
      // Point i reads floats 3i .. 3i + 2, all below 3 x count <= bytes / 4.
      for (size_t i = 0; i < count; ++i) {
        const float confidence = PackedFloatAt(bytes, 3 * i + 2);
        mapped_.push_back(ImageToTargetPixels(view, {PackedFloatAt(bytes, 3 * i), PackedFloatAt(bytes, 3 * i + 1)}));
        // A NaN confidence fails the comparison and counts as missing. The point is stored all the
        // same, because the edge table addresses points by position.
        present_.push_back(confidence >= kMinConfidence ? 1 : 0);
      }
      DrawSkeleton2D(view, mapped_, present_, kBodyEdges, kBodyLine, kWhite, lineWidth, jointSize);
    }
    const std::pair<const link::KeypointGroup*, Color> hands[] = {
        {entry.has_group_a() ? &entry.group_a() : nullptr, kRed},
        {entry.has_group_b() ? &entry.group_b() : nullptr, kBlue}};
    for (const auto& [hand, colour] : hands) {
      if (hand == nullptr || hand->keypoints().empty()) continue;
      const std::string_view bytes = hand->keypoints();
      const size_t count = bytes.size() / 8;
      mapped_.clear();
      // Hand points are eight bytes, x and y without a confidence, so every one counts as present.
      present_.assign(count, 1);
      for (size_t i = 0; i < count; ++i) {
        mapped_.push_back(ImageToTargetPixels(view, {PackedFloatAt(bytes, 2 * i), PackedFloatAt(bytes, 2 * i + 1)}));
      }
      // The scale applies after the floor of 2, so hand lines can be as thin as 1.2 pixels.
      DrawSkeleton2D(view, mapped_, present_, kHandEdges, colour, kWhite, kHandScale * lineWidth,
                     kHandScale * jointSize);
    }
  }
}

void ObservationOverlays::DrawHandBoxes(const OverlayView& view, const link::ObjEntry& entry) {
  const std::pair<const link::KeypointGroup*, Color> hands[] = {
      {entry.has_group_a() ? &entry.group_a() : nullptr, kRed},
      {entry.has_group_b() ? &entry.group_b() : nullptr, kBlue}};
  const auto& fixed = values::kFixedHandBox;
  for (const auto& [hand, colour] : hands) {
    if (hand == nullptr) continue;
    const std::uint32_t status = hand->quality();
    if (status == kStatusHidden) continue;
    if (status == kStatusFixedA || status == kStatusFixedB) {
      const Color& named = NamedColorTable::Colors()[status == kStatusFixedA ? 20 : 24];
      DrawBoxOutline(view, static_cast<float>(fixed[0]), static_cast<float>(fixed[1]), static_cast<float>(fixed[2]),
                     named);
      continue;
    }
    // anchor_z is passed as the side length of the box, not as a depth.
    DrawFilledBox(view, hand->anchor_x(), hand->anchor_y(), hand->anchor_z(), VectorExt::WithW(colour, 0.5f),
                  OutlineColorForStatus(status));
  }
}

void ObservationOverlays::DrawObservations(const OverlayView& view, const link::ObjsFrame& frame, bool drawKeypoints) {
  // Gathering every entry before drawing makes the point budgets in DrawContours cover the whole
  // frame instead of each entry separately.
  contours_.Clear();
  for (const link::ObjEntry& entry : frame.objs()) {
    // A failed Append is logged and the loop goes on, so one bad entry does not stop the others
    // from being drawn.
    if (!contours_.Append(entry, problem_)) engine::Debug::Log(problem_);
  }
  if (!contours_.Groups().empty()) DrawContours(view, contours_);
  for (const link::ObjEntry& entry : frame.objs()) DrawHandBoxes(view, entry);
  if (drawKeypoints) DrawKeypointSkeletons(view, frame);
}

}  // namespace appweave
