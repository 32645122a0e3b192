#pragma once
// Axis-aligned 2D rectangle given by its minimum corner (x, y) and size (width, height).
// Width or height may be negative (an "inverted" rectangle): xMin is always x and xMax always
// x + width, and only the functions taking allowInverse normalise first. == is exact.

#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"

namespace engine {

struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  constexpr Rect() = default;
  constexpr Rect(float xIn, float yIn, float widthIn, float heightIn)
      : x(xIn), y(yIn), width(widthIn), height(heightIn) {}
  constexpr Rect(Vector2 position, Vector2 size) : x(position.x), y(position.y), width(size.x), height(size.y) {}

  static const Rect zero;

  // Rectangle spanning [xmin, xmax] x [ymin, ymax].
  static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
    return {xmin, ymin, xmax - xmin, ymax - ymin};
  }
  void Set(float newX, float newY, float newWidth, float newHeight) {
    x = newX; y = newY; width = newWidth; height = newHeight;
  }

  constexpr Vector2 position() const { return {x, y}; }
  constexpr Vector2 size() const { return {width, height}; }
  constexpr Vector2 center() const { return {x + width / 2.0f, y + height / 2.0f}; }
  constexpr Vector2 min() const { return {xMin(), yMin()}; }
  constexpr Vector2 max() const { return {xMax(), yMax()}; }
  constexpr float xMin() const { return x; }
  constexpr float yMin() const { return y; }
  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }

  void SetPosition(Vector2 p) { x = p.x; y = p.y; }
  void SetSize(Vector2 s) { width = s.x; height = s.y; }
  // Moves the rectangle so its centre is c; the size is kept.
  void SetCenter(Vector2 c) { x = c.x - width / 2.0f; y = c.y - height / 2.0f; }
  // Edge setters move one edge and keep the opposite one.
  void SetXMin(float value) { const float oldXMax = xMax(); x = value; width = oldXMax - x; }
  void SetYMin(float value) { const float oldYMax = yMax(); y = value; height = oldYMax - y; }
  void SetXMax(float value) { width = value - x; }
  void SetYMax(float value) { height = value - y; }
  void SetMin(Vector2 v) { SetXMin(v.x); SetYMin(v.y); }
  void SetMax(Vector2 v) { SetXMax(v.x); SetYMax(v.y); }

  // Half-open test: xMin <= p.x < xMax and yMin <= p.y < yMax. With allowInverse a rectangle of
  // negative size is tested as its normalised form (the plain form never contains anything then).
  bool Contains(Vector2 point) const {
    return point.x >= x && point.x < x + width && point.y >= y && point.y < y + height;
  }
  bool Contains(Vector3 point) const { return Contains(Vector2{point.x, point.y}); }
  bool Contains(Vector3 point, bool allowInverse) const;
  // True when the open interiors intersect.
  bool Overlaps(const Rect& other) const {
    return other.xMax() > xMin() && other.xMin() < xMax() && other.yMax() > yMin() && other.yMin() < yMax();
  }
  bool Overlaps(const Rect& other, bool allowInverse) const;

  // Point inside rect for normalised coordinates in [0, 1] (clamped).
  static Vector2 NormalizedToPoint(const Rect& rect, Vector2 normalizedCoordinates);
  // Normalised coordinates in [0, 1] (clamped) of a point relative to rect.
  static Vector2 PointToNormalized(const Rect& rect, Vector2 point);

  // "(x:0.00, y:0.00, width:1.00, height:1.00)" or with a numeric format (see NumberText.h).
  std::string ToString() const { return ToString("F2"); }
  std::string ToString(std::string_view format) const;

  friend constexpr bool operator==(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
  }
};

inline constexpr Rect Rect::zero{0.0f, 0.0f, 0.0f, 0.0f};

// Writes the shortest round-trip text of each number (diagnostics and test failure messages).
std::ostream& operator<<(std::ostream& os, const Rect& value);

}  // namespace engine
