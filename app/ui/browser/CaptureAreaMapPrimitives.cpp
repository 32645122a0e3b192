/*
 * Converts map metres to element pixels, then strokes or fills shapes there or measures how far a
 * handle is from the pointer. Each shape starts its own path and uses whatever colour and width
 * the painter holds, so SetHandleStyle must run before the shape it is meant for.
 */
#include "app/ui/browser/CaptureAreaMapPrimitives.h"

#include <algorithm>

#include "app/foundation/NamedColorTable.h"

namespace appweave::browser {
namespace {

const engine::Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);

}  // namespace

// Usable only during DrawMap, which sets the panel's drawing context at its start and clears it at
// its end.
engine::Painter2D& MapDrawRecord::Painter() const { return panel->DrawContext->painter2D(); }

engine::Vector2 MapDrawRecord::ToElement(engine::Vector2 mapPoint) const {
  return origin + (mapPoint - CaptureAreaPanel::MapRange.Centre) * scale;
}

void MapDrawRecord::Line(engine::Vector2 a, engine::Vector2 b) const {
  engine::Painter2D& painter = Painter();
  painter.BeginPath();
  painter.MoveTo(ToElement(a));
  painter.LineTo(ToElement(b));
  painter.Stroke();
}

void MapDrawRecord::DashedLine(engine::Vector2 a, engine::Vector2 b) const {
  const float length = (a - b).magnitude();
  const engine::Vector2 direction = (b - a).normalized();
  engine::Painter2D& painter = Painter();
  painter.BeginPath();
  // Counts down the distance left to b. A 0.7 m line gets dashes at 0, 0.3 and 0.6 m, the last cut
  // to 0.1 m; a line of no length gets none.
  for (float remaining = length; remaining > 0.0f; remaining -= kDashPeriod) {
    const engine::Vector2 start = b - direction * remaining;
    painter.MoveTo(ToElement(start));
    painter.LineTo(ToElement(start + direction * std::min(remaining, kDashLength)));
  }
  painter.Stroke();
}

void MapDrawRecord::FilledSquare(engine::Vector2 c, float h) const {
  engine::Painter2D& painter = Painter();
  painter.BeginPath();
  painter.MoveTo(ToElement(c + engine::Vector2(h, h)));
  painter.LineTo(ToElement(engine::Vector2(c.x + h, c.y - h)));
  painter.LineTo(ToElement(c - engine::Vector2(h, h)));
  painter.LineTo(ToElement(engine::Vector2(c.x - h, c.y + h)));
  painter.ClosePath();
  painter.Fill();
}

void MapDrawRecord::SetHandleStyle(std::int32_t handle) const {
  // With nothing dragged or hovered this is 0, which matches no handle id.
  const std::int32_t lit = panel->ActiveHandle != 0 ? panel->ActiveHandle : panel->HoveredHandle;
  const bool highlighted = handle == lit;
  engine::Painter2D& painter = Painter();
  const engine::Color colour = highlighted ? NamedColorTable::AreaHandleHighlight() : kWhite;
  painter.strokeColor = colour;
  painter.fillColor = colour;
  painter.lineWidth = highlighted ? 2.0f * lineWidth : lineWidth;
}

HandleDistance HandleDistanceContext::Measure(const AreaHandle& handle) const {
  // The same mapping as MapDrawRecord::ToElement; the two must stay equal, or handles would be hit
  // away from where they are drawn.
  const engine::Vector2 at = origin + (handle.Position - CaptureAreaPanel::MapRange.Centre) * scale;
  return HandleDistance{handle.Id, (at - pointer).magnitude()};
}

}  // namespace appweave::browser
