#pragma once
// Axis-aligned box given by its centre and extents (half the size). == is Vector3 equality of
// centre and extents.

#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/engine/math/Ray.h"
#include "platform/engine/math/Vector3.h"

namespace engine {

struct Bounds {
  Vector3 center;
  Vector3 extents;

  constexpr Bounds() = default;
  // Box at center with the full size given.
  constexpr Bounds(Vector3 centerIn, Vector3 size) : center(centerIn), extents(size * 0.5f) {}

  constexpr Vector3 size() const { return extents * 2.0f; }
  constexpr Vector3 min() const { return center - extents; }
  constexpr Vector3 max() const { return center + extents; }
  void SetSize(Vector3 value) { extents = value * 0.5f; }
  void SetMin(Vector3 value) { SetMinMax(value, max()); }
  void SetMax(Vector3 value) { SetMinMax(min(), value); }
  void SetMinMax(Vector3 min, Vector3 max) {
    extents = (max - min) * 0.5f;
    center = min + extents;
  }

  // Grows the box to hold point / the other box.
  void Encapsulate(Vector3 point) { SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point)); }
  void Encapsulate(const Bounds& other) {
    Encapsulate(other.center - other.extents);
    Encapsulate(other.center + other.extents);
  }
  // Grows the size by amount on every axis (the extents by half of it).
  void Expand(float amount) { extents += Vector3{amount, amount, amount} * 0.5f; }
  void Expand(Vector3 amount) { extents += amount * 0.5f; }

  // Closed test: min <= point <= max on every axis.
  bool Contains(Vector3 point) const;
  // True when the closed boxes touch or overlap.
  bool Intersects(const Bounds& other) const;
  // Slab test. On a hit, distance is the distance along the ray to the entry point (0 when the
  // origin is inside).
  bool IntersectRay(const Ray& ray) const { float d = 0.0f; return IntersectRay(ray, d); }
  bool IntersectRay(const Ray& ray, float& distance) const;
  // Nearest point of the box to point (point itself when inside).
  Vector3 ClosestPoint(Vector3 point) const;
  // Squared distance from point to the box (0 inside).
  float SqrDistance(Vector3 point) const;

  // "Center: (0.00, 0.00, 0.00), Extents: (0.50, 0.50, 0.50)" or with a numeric format.
  std::string ToString() const { return ToString("F2"); }
  std::string ToString(std::string_view format) const;

  friend constexpr bool operator==(const Bounds& a, const Bounds& b) {
    return a.center == b.center && a.extents == b.extents;
  }
};

// Writes the shortest round-trip text of each number (diagnostics and test failure messages).
std::ostream& operator<<(std::ostream& os, const Bounds& value);

}  // namespace engine
