// The capture area map's geometry: the area read from the service's record, the nine handles,
// the limits every change is clamped to, handle drags, the hit test, the area pushed into the 3D
// scene, and the two guide labels that give the hovered or dragged handle's distance from the
// origin.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/ui/browser/CaptureAreaMapPrimitives.h"
#include "app/ui/browser/CaptureAreaPanel.h"
#include "app/ui/browser/SetupTexts.h"
#include "platform/engine/ui/StyleTypes.h"

namespace appweave::browser {
namespace {

// Room the area keeps around the origin on every side, metres.
constexpr float kOriginMargin = 0.5f;
// Pixel reach of the corner and side handles; the origin handle uses a reach in metres instead.
constexpr float kHandleHitPixels = 14.0f;
// Pixel reach of a side away from its handles, tried only after the handles have missed.
constexpr float kEdgeHitPixels = 10.0f;
// Room between a guide label and its guide line, pixels.
constexpr float kLabelGap = 12.0f;

// The lower bound first, then the upper one (an empty range ends at the upper bound).
float ClampLowFirst(float value, float low, float high) {
  // With low above high, a value under low gives low and any other gives high, so the result stays
  // defined where std::clamp would not be.
  if (value < low) return low;
  return value > high ? high : value;
}

bool IsOneOf(std::int32_t h, std::initializer_list<std::int32_t> set) {
  return std::find(set.begin(), set.end(), h) != set.end();
}

}  // namespace

// Takes the bounding box of the corners, so their order and number don't matter. With no corners
// the four sides keep the defaults of AreaRect.
AreaRect AreaRect::FromPoints(const AreaEndpoint& record) {
  AreaRect area;
  if (!record.Corners.empty()) {
    const auto byX = [](const auto& a, const auto& b) { return a[0] < b[0]; };
    const auto byY = [](const auto& a, const auto& b) { return a[1] < b[1]; };
    area.XMin = (*std::min_element(record.Corners.begin(), record.Corners.end(), byX))[0];
    area.XMax = (*std::max_element(record.Corners.begin(), record.Corners.end(), byX))[0];
    area.YMin = (*std::min_element(record.Corners.begin(), record.Corners.end(), byY))[1];
    area.YMax = (*std::max_element(record.Corners.begin(), record.Corners.end(), byY))[1];
  }
  // The origin's y is the second value of the record; a record with fewer than two values puts it
  // at 0.
  area.OriginY = record.Values.size() >= 2 ? record.Values[1] : 0.0f;
  return area;
}

// Ids 1 to 4 are the corners, 5 the origin, and 6 to 9 the midpoints of the XMin, YMin, XMax and
// YMax sides. ApplyDrag, HitTest, the guide labels and the drawing code all rely on this
// numbering, so a change here must be made there too. Positions are in map metres, and the
// origin's x is fixed at 0.
std::array<AreaHandle, 9> CaptureAreaPanel::Handles() const {
  const AreaRect& a = Area;
  const float xm = (a.XMin + a.XMax) * 0.5f;
  const float ym = (a.YMin + a.YMax) * 0.5f;
  return {AreaHandle{1, {a.XMin, a.YMin}}, AreaHandle{2, {a.XMax, a.YMin}}, AreaHandle{3, {a.XMax, a.YMax}},
          AreaHandle{4, {a.XMin, a.YMax}}, AreaHandle{5, {0.0f, a.OriginY}}, AreaHandle{6, {a.XMin, ym}},
          AreaHandle{7, {xm, a.YMin}},     AreaHandle{8, {a.XMax, ym}},     AreaHandle{9, {xm, a.YMax}}};
}

// Map x is negated and map y becomes world z on the floor, so map (2, 3) becomes world (-2, 0, 3).
// The corners follow the outline round, which keeps neighbours adjacent.
std::array<engine::Vector3, 4> CaptureAreaPanel::AreaCornersWorld() const {
  const AreaRect& a = Area;
  const auto world = [](float x, float y) { return engine::Vector3(-x, 0.0f, y); };
  return {world(a.XMin, a.YMax), world(a.XMin, a.YMin), world(a.XMax, a.YMin), world(a.XMax, a.YMax)};
}

// The origin is clamped first because both y limits are built from it. As it moves up from the
// map's centre, the lowest YMin allowed moves up by the same amount. With b = -2, c = 0, t = 2 and
// OriginY = 1, YMin is held to -1..0.5 and YMax to 1.5..2. The x limits need only the margin,
// since the origin's x is 0.
void CaptureAreaPanel::ClampArea() {
  const float l = MapRange.Left.x;
  const float r = MapRange.Right.x;
  const float b = MapRange.Bottom.y;
  const float t = MapRange.Top.y;
  const float c = MapRange.Centre.y;
  AreaRect& a = Area;
  a.OriginY = ClampLowFirst(a.OriginY, c, t - kOriginMargin);
  a.XMin = ClampLowFirst(a.XMin, l, -kOriginMargin);
  a.YMin = ClampLowFirst(a.YMin, std::max(b, b - c + a.OriginY), a.OriginY - kOriginMargin);
  a.XMax = ClampLowFirst(a.XMax, kOriginMargin, r);
  a.YMax = ClampLowFirst(a.YMax, a.OriginY + kOriginMargin, std::min(t, t - c + a.OriginY));
}

// The delta is the whole movement since the drag began, because it is added to the start area and
// not to the current one. Repeated calls therefore don't accumulate, and a pointer that overshoots
// a limit has to come back to it before the side moves again.
void CaptureAreaPanel::ApplyDrag(engine::Vector2 delta, std::int32_t h, const AreaRect& start) {
  if (h == kOriginHandle) {
    Area.OriginY = start.OriginY + delta.y;
    ++OriginDragTicks;
  } else {
    // A corner matches two of these tests and a midpoint one: handle 3 moves XMax and YMax, handle
    // 8 only XMax.
    if (IsOneOf(h, {6, 1, 4})) Area.XMin = start.XMin + delta.x;
    if (IsOneOf(h, {8, 2, 3})) Area.XMax = start.XMax + delta.x;
    if (IsOneOf(h, {7, 1, 2})) Area.YMin = start.YMin + delta.y;
    if (IsOneOf(h, {9, 4, 3})) Area.YMax = start.YMax + delta.y;
    ++EdgeDragTicks;
  }
  // Moving the origin can push YMin or YMax here, as both must keep their margin from it.
  ClampArea();
}

// Returns the id of the handle or side under the pointer, or 0 for none. Handles come first, so
// near a corner the corner wins over the two sides that meet there.
std::int32_t CaptureAreaPanel::HitTest(engine::Vector2 q) {
  const HandleDistanceContext context(*this, q);
  HandleDistance nearest{0, 0.0f};
  bool any = false;
  for (const AreaHandle& handle : Handles()) {
    const HandleDistance d = context.Measure(handle);
    // The first handle is taken unconditionally, since no distance could beat the initial 0. On a
    // tie the earlier id stays.
    if (!any || d.Distance < nearest.Distance) nearest = d;
    any = true;
  }
  // The origin's reach scales with the map like its drawn circle: at 40 pixels per metre it is 20
  // pixels.
  const float reach = nearest.Id == kOriginHandle ? context.scale * kOriginMargin : kHandleHitPixels;
  if (nearest.Distance <= reach) return nearest.Id;

  // The inverse of ToElement: the pointer's pixels turned back into map metres.
  const engine::Vector2 m = (q - context.origin) / context.scale + MapRange.Centre;
  const AreaRect& a = Area;
  // The nearest point of each side to the pointer, under the id of that side's midpoint handle, so
  // a side can be dragged from anywhere along it.
  const std::array<AreaHandle, 4> edges = {
      AreaHandle{6, {a.XMin, std::clamp(m.y, a.YMin, a.YMax)}}, AreaHandle{7, {std::clamp(m.x, a.XMin, a.XMax), a.YMin}},
      AreaHandle{8, {a.XMax, std::clamp(m.y, a.YMin, a.YMax)}}, AreaHandle{9, {std::clamp(m.x, a.XMin, a.XMax), a.YMax}}};
  HandleDistance edge{0, kEdgeHitPixels};
  for (const AreaHandle& point : edges) {
    const HandleDistance d = context.Measure(point);
    // The test for id 0 lets a first side at exactly 10 pixels count, which the strict comparison
    // alone would refuse.
    if (d.Distance <= kEdgeHitPixels && (edge.Id == 0 || d.Distance < edge.Distance)) edge = d;
  }
  return edge.Id;
}

// The outline has to be set before the last step, which reads the points back from it for the
// renderer.
void CaptureAreaPanel::UpdateScene() {
  const std::array<engine::Vector3, 4> corners = AreaCornersWorld();
  Controller->Outline->SetPoints(std::vector<engine::Vector3>(corners.begin(), corners.end()));
  Controller->FrameCameras(corners);
  Controller->Renderer->SetTarget(Controller->Outline->GetPoints());
}

// A dragged handle takes precedence over a hovered one. Corners show both labels, midpoints only
// the one across their side, and the origin only the vertical one.
void CaptureAreaPanel::UpdateGuideLabels() {
  const std::int32_t a = ActiveHandle != 0 ? ActiveHandle : HoveredHandle;
  engine::Label& horizontal = GuideLabelHorizontal();
  engine::Label& vertical = GuideLabelVertical();
  SetShown(a != 0 && !IsOneOf(a, {5, 7, 9}), horizontal);
  SetShown(a != 0 && !IsOneOf(a, {6, 8}), vertical);
  const engine::Vector2 o(0.0f, Area.OriginY);
  // The origin can't be measured from itself, so its label gives the distance from the map's
  // bottom edge.
  if (a == kOriginHandle) {
    PlaceGuideLabel(vertical, engine::Vector2(0.0f, MapRange.Bottom.y), o);
    return;
  }
  if (a == 0) return;
  for (const AreaHandle& handle : Handles()) {
    if (handle.Id != a) continue;
    // The end points share a y here and an x in the next call, so the labels read |x| and |y -
    // OriginY|.
    PlaceGuideLabel(horizontal, engine::Vector2(handle.Position.x, Area.OriginY), o);
    PlaceGuideLabel(vertical, engine::Vector2(0.0f, handle.Position.y), o);
  }
}

// Sets the text before measuring it, then centres the label beside the middle of the line from a
// to b.
void CaptureAreaPanel::PlaceGuideLabel(engine::Label& label, engine::Vector2 a, engine::Vector2 b) {
  const engine::Vector2 d = b - a;
  label.SetText(FormatLength(d.magnitude()));
  label.style().SetLength(engine::StyleProperty::FontSize, engine::Length::Pixels(LabelFontSize()));
  const engine::Vector2 n = d.normalized();
  const engine::Vector2 s = label.MeasureTextSize(label.text(), 0.0f, engine::MeasureMode::Undefined, 0.0f,
                                                  engine::MeasureMode::Undefined);
  // Half the label's extent across the line, plus the gap. A 40 x 16 label beside a vertical line
  // is moved 20 + 12 = 32 pixels, beside a horizontal one 8 + 12 = 20.
  const float offset = (std::abs(n.y) * s.x + std::abs(n.x) * s.y) * 0.5f + kLabelGap;
  const engine::Vector2 mid = ToElement(a + d * 0.5f);
  // The offset point is the label's centre: its top-left corner lies half its size before it.
  label.style().SetLength(engine::StyleProperty::Left, engine::Length::Pixels(mid.x - n.y * offset - s.x * 0.5f));
  // The shift runs along (-n.y, n.x), at right angles to the line, so the label changes side when
  // the handle lies on the other side of the origin.
  label.style().SetLength(engine::StyleProperty::Top, engine::Length::Pixels(mid.y + n.x * offset - s.y * 0.5f));
}

std::string CaptureAreaPanel::FormatLength(float metres) {
  char number[32];
  std::snprintf(number, sizeof number, "%.2f", static_cast<double>(metres));
  return SetupTexts::Fill(SetupTexts::kLengthFormat, number);
}

}  // namespace appweave::browser
