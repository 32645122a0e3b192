/*
 * Records path calls as commands in the display list rather than drawing them. Path commands carry
 * their coordinates inline, while Stroke and Fill carry the index of a state copied at that
 * moment, so later changes to the painter's colours or widths leave earlier strokes and fills as
 * they were.
 */
#include "platform/engine/ui/Painter2D.h"

#include <cmath>


namespace engine {

void Painter2D::Push(PaintOp op, std::initializer_list<float> values, bool flag) {
  PaintCommand c;
  c.op = op;
  c.flag = flag;
  std::size_t i = 0;
  // c.v needs room for the longest list passed, the six floats of BezierCurveTo.
  for (float v : values) c.v[i++] = std::isfinite(v) ? v : 0.0f;  // a NaN must not reach the rasteriser
  list_.commands.push_back(c);
}

int Painter2D::Snapshot() {
  PaintState s;
  s.lineWidth = lineWidth;
  s.strokeColor = strokeColor;
  s.fillColor = fillColor;
  s.lineJoin = lineJoin;
  s.lineCap = lineCap;
  // Gradients are copied by value, so the recorded state does not depend on the caller's object
  // staying alive or unchanged.
  if (strokeGradient != nullptr) s.strokeGradient = CopyGradient(*strokeGradient);
  if (fillGradient != nullptr) {
    s.fillGradient = CopyGradient(*fillGradient);
    s.fillGradientStart = fillGradientStart;
    s.fillGradientEnd = fillGradientEnd;
  }
  list_.states.push_back(s);
  return static_cast<int>(list_.states.size() - 1);
}

int Painter2D::CopyGradient(const Gradient& gradient) {
  // Reuses a slot left from an earlier recording when there is one; both keys and mode are
  // overwritten. With gradientCount at 2, the copy goes into slot 2, 2 is returned and the count
  // becomes 3.
  if (list_.gradientCount == list_.gradients.size()) list_.gradients.emplace_back();
  Gradient& g = list_.gradients[list_.gradientCount];
  g.AssignKeys(gradient.colorKeys(), gradient.alphaKeys());
  g.SetMode(gradient.mode());
  return static_cast<int>(list_.gradientCount++);
}

void Painter2D::BeginPath() { Push(PaintOp::BeginPath, {}); }
void Painter2D::MoveTo(Vector2 p) { Push(PaintOp::MoveTo, {p.x, p.y}); }
void Painter2D::LineTo(Vector2 p) { Push(PaintOp::LineTo, {p.x, p.y}); }
void Painter2D::Arc(Vector2 c, float r, float a0, float a1, ArcDirection dir) {
  Push(PaintOp::Arc, {c.x, c.y, r, a0, a1}, dir == ArcDirection::CounterClockwise);
}
void Painter2D::ArcTo(Vector2 p1, Vector2 p2, float r) { Push(PaintOp::ArcTo, {p1.x, p1.y, p2.x, p2.y, r}); }
void Painter2D::BezierCurveTo(Vector2 c1, Vector2 c2, Vector2 p) {
  Push(PaintOp::BezierCurveTo, {c1.x, c1.y, c2.x, c2.y, p.x, p.y});
}
void Painter2D::QuadraticCurveTo(Vector2 c, Vector2 p) { Push(PaintOp::QuadraticCurveTo, {c.x, c.y, p.x, p.y}); }
void Painter2D::ClosePath() { Push(PaintOp::ClosePath, {}); }

void Painter2D::Stroke() {
  PaintCommand c;
  c.op = PaintOp::Stroke;
  c.index = Snapshot();
  list_.commands.push_back(c);
}

void Painter2D::Fill() {
  PaintCommand c;
  c.op = PaintOp::Fill;
  c.index = Snapshot();
  list_.commands.push_back(c);
}

}  // namespace engine
