/*
 * Carries the parts of Rect that need more than a one-line body: containment and overlap for
 * rectangles with negative sizes, mapping between points and normalised coordinates, and text
 * output. The allowInverse variants hand over to the plain header tests when the flag is false.
 * The rest work straight from x, y, width and height, so no call changes a rectangle.
 */
#include "platform/engine/math/Rect.h"

#include <ostream>

#include "platform/engine/math/MathInternal.h"

namespace engine {
namespace {

// The same area with non-negative width and height.
Rect Normalised(Rect r) {
  if (r.width < 0.0f) {
    // The corner must move before the sign flips: x = 5, width = -2 becomes x = 3, width = 2.
    r.x += r.width;
    r.width = -r.width;
  }
  if (r.height < 0.0f) {
    r.y += r.height;
    r.height = -r.height;
  }
  return r;
}

}  // namespace

bool Rect::Contains(Vector3 point, bool allowInverse) const {
  if (!allowInverse) return Contains(point);
  // Inverted spans keep the half-open rule on the original edge x: (x + width, x].
  const bool inX = (width < 0.0f && point.x <= x && point.x > x + width) ||
                   (width >= 0.0f && point.x >= x && point.x < x + width);
  // Each axis picks its own form, so a rectangle inverted on one axis only still works. With y = 5
  // and height = -2, this accepts 3 < point.y <= 5.
  const bool inY = (height < 0.0f && point.y <= y && point.y > y + height) ||
                   (height >= 0.0f && point.y >= y && point.y < y + height);
  return inX && inY;
}

bool Rect::Overlaps(const Rect& other, bool allowInverse) const {
  if (!allowInverse) return Overlaps(other);
  // The plain test compares minimum with maximum edges, so both rectangles need ordered edges
  // first; the flips happen on copies.
  return Normalised(*this).Overlaps(Normalised(other));
}

Vector2 Rect::NormalizedToPoint(const Rect& rect, Vector2 normalizedCoordinates) {
  // With x = 10 and width = 20, a coordinate of 0.25 gives 15. PointToNormalized maps 15 back to
  // 0.25.
  return {Mathf::Lerp(rect.x, rect.xMax(), normalizedCoordinates.x),
          Mathf::Lerp(rect.y, rect.yMax(), normalizedCoordinates.y)};
}

Vector2 Rect::PointToNormalized(const Rect& rect, Vector2 point) {
  return {Mathf::InverseLerp(rect.x, rect.xMax(), point.x), Mathf::InverseLerp(rect.y, rect.yMax(), point.y)};
}

std::string Rect::ToString(std::string_view format) const {
  return "(x:" + FormatFloat(x, format) + ", y:" + FormatFloat(y, format) + ", width:" +
         FormatFloat(width, format) + ", height:" + FormatFloat(height, format) + ")";
}

std::ostream& operator<<(std::ostream& os, const Rect& value) { return os << value.ToString("R"); }

}  // namespace engine
