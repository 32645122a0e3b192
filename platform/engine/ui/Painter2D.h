#pragma once
// The vector painter of a content-generation callback: a canvas-like path API whose calls are
// recorded, with the state (width, colours, gradients, join, cap) snapshotted at each Stroke and
// Fill. Angles are in degrees; y points down, so increasing angles turn clockwise on screen.

#include "platform/engine/math/Gradient.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/ui/DisplayList.h"

namespace engine {

class Painter2D {
 public:
  explicit Painter2D(DisplayList& list) : list_(list) {}

  float lineWidth = 1.0f;
  Color strokeColor = Color(0, 0, 0, 1);
  Color fillColor = Color(1, 1, 1, 1);
  LineJoin lineJoin = LineJoin::Miter;
  LineCap lineCap = LineCap::Butt;
  // A gradient along the stroke (from the path's start to its end); nullptr for the plain colour.
  const Gradient* strokeGradient = nullptr;
  // A linear gradient fill: a point of the filled area takes the gradient's colour at how far
  // along the line from fillGradientStart to fillGradientEnd it projects (the end colours
  // beyond the ends); nullptr for the plain fill colour. Local coordinates.
  const Gradient* fillGradient = nullptr;
  Vector2 fillGradientStart;
  Vector2 fillGradientEnd;

  void BeginPath();
  void MoveTo(Vector2 point);
  void LineTo(Vector2 point);
  void Arc(Vector2 center, float radius, float startAngleDegrees, float endAngleDegrees,
           ArcDirection direction = ArcDirection::Clockwise);
  void ArcTo(Vector2 p1, Vector2 p2, float radius);
  void BezierCurveTo(Vector2 control1, Vector2 control2, Vector2 point);
  void QuadraticCurveTo(Vector2 control, Vector2 point);
  void ClosePath();
  void Stroke();
  void Fill();

 private:
  void Push(PaintOp op, std::initializer_list<float> values, bool flag = false);
  int Snapshot();
  // Copies the gradient into the list's reused slots; its index there.
  int CopyGradient(const Gradient& gradient);
  DisplayList& list_;
};

}  // namespace engine
