#pragma once
// Plane dot(normal, p) + distance = 0 with a unit normal. Points on the normal's side are
// "positive" (GetSide true).

#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/engine/math/Ray.h"
#include "platform/engine/math/Vector3.h"

namespace engine {

struct Plane {
  Vector3 normal;
  float distance = 0.0f;

  constexpr Plane() = default;
  // Through inPoint with normal inNormal (normalised here).
  Plane(Vector3 inNormal, Vector3 inPoint);
  // With normal inNormal (normalised here) and signed distance d from the origin.
  Plane(Vector3 inNormal, float d);
  // Through three points; the normal follows the left-hand rule on a, b, c (cross(b - a, c - a)).
  Plane(Vector3 a, Vector3 b, Vector3 c);

  void SetNormalAndPosition(Vector3 inNormal, Vector3 inPoint) { *this = Plane(inNormal, inPoint); }
  void Set3Points(Vector3 a, Vector3 b, Vector3 c) { *this = Plane(a, b, c); }

  // Same plane facing the other way.
  Plane flipped() const {
    Plane p;
    p.normal = -normal;
    p.distance = -distance;
    return p;
  }
  void Flip() { *this = flipped(); }
  // Moves the plane by translation (distance changes by -dot(normal, translation)).
  void Translate(Vector3 translation) { distance -= Vector3::Dot(normal, translation); }
  static Plane Translate(Plane plane, Vector3 translation) { plane.Translate(translation); return plane; }

  // Signed distance of point (positive on the normal's side).
  float GetDistanceToPoint(Vector3 point) const { return Vector3::Dot(normal, point) + distance; }
  bool GetSide(Vector3 point) const { return GetDistanceToPoint(point) > 0.0f; }
  bool SameSide(Vector3 a, Vector3 b) const;
  Vector3 ClosestPointOnPlane(Vector3 point) const;
  // Intersects ray with the plane. enter is the distance along the ray (negative when the plane is
  // behind the origin, 0 when the ray is parallel). Returns true only for a hit in front.
  bool Raycast(const Ray& ray, float& enter) const;

  // "(normal:(0.00, 1.00, 0.00), distance:0.00)" or with a numeric format.
  std::string ToString() const { return ToString("F2"); }
  std::string ToString(std::string_view format) const;
};

// Writes the shortest round-trip text of each number (diagnostics and test failure messages).
std::ostream& operator<<(std::ostream& os, const Plane& value);

}  // namespace engine
