/*
 * Measures an element's rounded inner box and adds it to a painter as a path. Of takes the
 * measurements, then Trace lays down the outline only; setting colours and filling or stroking are
 * left to the caller.
 */
#include "app/ui/framework/ArcCorneredRect.h"

#include <algorithm>

namespace appweave {

ArcCorneredRect ArcCorneredRect::Of(engine::VisualElement& element) {
  const engine::ComputedStyle& s = element.resolvedStyle();
  const float left = s.Number(engine::StyleProperty::BorderLeftWidth);
  const float top = s.Number(engine::StyleProperty::BorderTopWidth);
  const float right = s.Number(engine::StyleProperty::BorderRightWidth);
  const float bottom = s.Number(engine::StyleProperty::BorderBottomWidth);
  const engine::Rect box = element.layout();
  ArcCorneredRect r;
  r.inner = engine::Rect(left, top, box.width - left - right, box.height - top - bottom);
  const engine::StyleData& d = s.Get(engine::StyleProperty::BorderTopLeftRadius);
  // A percentage is of the smaller side of the box, as the rasteriser draws borders.
  const float resolved = d.length.unit == engine::LengthUnit::Percent
                             ? d.length.value / 100.0f * std::min(box.width, box.height)
                             : d.length.value;
  // The cap keeps neighbouring corner arcs from overlapping: an inner box of 100 by 40 with radius
  // 50 gets 20. Borders wider than the box make the cap negative, and the outer max turns that
  // into 0.
  r.radius = std::max(0.0f, std::min(resolved, std::min(r.inner.width, r.inner.height) / 2.0f));
  return r;
}

void ArcCorneredRect::Trace(engine::Painter2D& painter) const {
  const float x = inner.x, y = inner.y, w = inner.width, h = inner.height;
  const engine::Vector2 tl(x, y), tr(x + w, y), br(x + w, y + h), bl(x, y + h);
  painter.BeginPath();
  painter.MoveTo(engine::Vector2(x + radius, y));
  // Each call draws the straight edge up to the arc and then the corner.
  painter.ArcTo(tr, br, radius);
  painter.ArcTo(br, bl, radius);
  painter.ArcTo(bl, tl, radius);
  painter.ArcTo(tl, tr, radius);
  painter.ClosePath();
}

}  // namespace appweave
