// The capture area map's drawing callback: a 1 m scale arrow with its label and the picture
// beyond the map's top point, a dashed 1 m grid, the border, the area's edges, the handles, the
// origin circle and the guide lines of the hovered or dragged handle. At most 34 paths, one text
// and one quad a drawing; the map is drawn again only when marked for repaint.
#include <array>
#include <cstddef>
#include <cstdint>

#include "app/ui/browser/CaptureAreaMapPrimitives.h"
#include "app/ui/browser/CaptureAreaPanel.h"
#include "platform/engine/ui/Panel.h"

namespace appweave::browser {
namespace {

using engine::Vector2;

const engine::Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const engine::Color kGrey(0.5f, 0.5f, 0.5f, 1.0f);
// The handles' squares: 5 pixels either side of their centre.
constexpr float kSquareHalfPixels = 5.0f;
// The origin circle's radius, metres.
constexpr float kOriginRadius = 0.5f;
constexpr std::array<std::uint16_t, 6> kQuadIndices = {0, 1, 2, 2, 3, 0};
// The picture's texture coordinates at its far left, near left, near right and far right corners.
const std::array<Vector2, 4> kQuadUvs = {Vector2(0.0f, 0.0f), Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f),
                                         Vector2(1.0f, 0.0f)};
constexpr std::array<float, 5> kGridSteps = {0.1f, 0.3f, 0.5f, 0.7f, 0.9f};

void DrawScale(const MapDrawRecord& r, engine::MeshGenerationContext& context, float labelSize,
               const engine::Ref<engine::Texture2D>& image) {
  const Vector2 t = CaptureAreaPanel::MapRange.Top;
  const Vector2 end = t + Vector2(0.0f, 1.0f);
  r.Line(t, end);
  r.Line(t, t + Vector2(0.1f, 0.1f));
  r.Line(t, t + Vector2(-0.1f, 0.1f));
  r.Line(end, t + Vector2(0.1f, 0.9f));
  r.Line(end, t + Vector2(-0.1f, 0.9f));
  const Vector2 e = r.ToElement(t + Vector2(0.0f, 0.5f));
  const engine::Panel* panel = context.visualElement().panel();
  // The display's pixels per point: the panel's scale.
  const float pixelsPerPoint = panel != nullptr ? panel->scale() : 1.0f;
  context.DrawText(CaptureAreaPanel::FormatLength(1.0f), Vector2(e.x + labelSize, e.y - labelSize / 2.0f),
                   labelSize * pixelsPerPoint, kWhite);
  // The picture's square just beyond the arrow's outer end.
  const std::array<Vector2, 4> corners = {r.ToElement(Vector2(t.x - 0.5f, t.y + 2.0f)), r.ToElement(Vector2(t.x - 0.5f, t.y + 1.0f)),
                                          r.ToElement(Vector2(t.x + 0.5f, t.y + 1.0f)), r.ToElement(Vector2(t.x + 0.5f, t.y + 2.0f))};
  engine::MeshWriteData mesh = context.Allocate(4, 6, image);
  for (std::size_t i = 0; i < corners.size(); ++i) {
    mesh.SetNextVertex(engine::UiVertex{engine::Vector3(corners[i].x, corners[i].y, 0.0f), kWhite, kQuadUvs[i]});
  }
  mesh.SetAllIndices(kQuadIndices);
}

void DrawGridAndBorder(const MapDrawRecord& r) {
  const CaptureAreaPanel::Range& m = CaptureAreaPanel::MapRange;
  const Vector2 bl = m.Left + m.Bottom;
  const Vector2 br = m.Bottom + m.Right;
  const Vector2 tr = m.Right + m.Top;
  const Vector2 tl = m.Left + m.Top;
  r.Painter().strokeColor = kGrey;
  for (float t : kGridSteps) r.DashedLine(bl + (br - bl) * t, tl + (tr - tl) * t);
  for (float t : kGridSteps) r.DashedLine(bl + (tl - bl) * t, br + (tr - br) * t);
  r.Line(bl, br);
  r.Line(br, tr);
  r.Line(tr, tl);
  r.Line(tl, bl);
}

void DrawArea(const MapDrawRecord& r, const CaptureAreaPanel& panel) {
  const AreaRect& a = panel.Area;
  r.SetHandleStyle(6);
  r.Line(Vector2(a.XMin, a.YMin), Vector2(a.XMin, a.YMax));
  r.SetHandleStyle(9);
  r.Line(Vector2(a.XMin, a.YMax), Vector2(a.XMax, a.YMax));
  r.SetHandleStyle(8);
  r.Line(Vector2(a.XMax, a.YMax), Vector2(a.XMax, a.YMin));
  r.SetHandleStyle(7);
  r.Line(Vector2(a.XMax, a.YMin), Vector2(a.XMin, a.YMin));
  for (const AreaHandle& handle : panel.Handles()) {
    if (handle.Id == CaptureAreaPanel::kOriginHandle) continue;
    r.SetHandleStyle(handle.Id);
    r.FilledSquare(handle.Position, kSquareHalfPixels / r.scale);
  }
  r.SetHandleStyle(CaptureAreaPanel::kOriginHandle);
  engine::Painter2D& painter = r.Painter();
  painter.BeginPath();
  painter.Arc(r.ToElement(Vector2(0.0f, a.OriginY)), r.scale * kOriginRadius, 0.0f, 360.0f);
  painter.Stroke();
}

void DrawGuideLines(MapDrawRecord& r, const CaptureAreaPanel& panel) {
  engine::Painter2D& painter = r.Painter();
  painter.strokeColor = kWhite;
  painter.lineWidth = r.lineWidth;
  r.activeHandle = panel.ActiveHandle != 0 ? panel.ActiveHandle : panel.HoveredHandle;
  const Vector2 o(0.0f, panel.Area.OriginY);
  if (r.activeHandle == CaptureAreaPanel::kOriginHandle) {
    r.DashedLine(Vector2(0.0f, CaptureAreaPanel::MapRange.Bottom.y), o);
    return;
  }
  if (r.activeHandle == 0) return;
  for (const AreaHandle& handle : panel.Handles()) {
    if (!r.IsHandle(handle.Id)) continue;
    if (handle.Id != 7 && handle.Id != 9) r.DashedLine(Vector2(handle.Position.x, panel.Area.OriginY), o);
    if (handle.Id != 6 && handle.Id != 8) r.DashedLine(Vector2(0.0f, handle.Position.y), o);
  }
}

}  // namespace

void CaptureAreaPanel::DrawMap(engine::MeshGenerationContext& context) {
  DrawContext = &context;
  MapDrawRecord record{MapOrigin(), MapScale(), this, LineWidth(), 0};
  engine::Painter2D& painter = context.painter2D();
  painter.lineWidth = record.lineWidth;
  painter.lineCap = engine::LineCap::Round;
  painter.strokeColor = kWhite;
  DrawScale(record, context, LabelFontSize(), BelowMapImage);
  DrawGridAndBorder(record);
  DrawArea(record, *this);
  DrawGuideLines(record, *this);
  DrawContext = nullptr;
}

}  // namespace appweave::browser
