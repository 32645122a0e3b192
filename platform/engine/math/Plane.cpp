/*
 * Builds planes and answers side, projection and ray queries. The queries rest on
 * GetDistanceToPoint or the same dot products, which give true distances only while the normal has
 * unit length.
 */
#include "platform/engine/math/Plane.h"

#include <ostream>

#include "platform/engine/math/MathInternal.h"

namespace engine {

// distance uses the normalised member, which is ready because normal is declared first.
Plane::Plane(Vector3 inNormal, Vector3 inPoint)
    : normal(inNormal.normalized()), distance(-Vector3::Dot(normal, inPoint)) {}

Plane::Plane(Vector3 inNormal, float d) : normal(inNormal.normalized()), distance(d) {}

Plane::Plane(Vector3 a, Vector3 b, Vector3 c)
    : normal(Vector3::Cross(b - a, c - a).normalized()), distance(-Vector3::Dot(normal, a)) {}

bool Plane::SameSide(Vector3 a, Vector3 b) const {
  const float da = GetDistanceToPoint(a);
  const float db = GetDistanceToPoint(b);
  // A point exactly on the plane counts with the negative side.
  return (da > 0.0f && db > 0.0f) || (da <= 0.0f && db <= 0.0f);
}

Vector3 Plane::ClosestPointOnPlane(Vector3 point) const {
  return point - normal * GetDistanceToPoint(point);
}

bool Plane::Raycast(const Ray& ray, float& enter) const {
  const float along = Vector3::Dot(ray.direction(), normal);
  // From height 5 straight down onto the ground plane, toPlane is -5 and along is -1, so enter is
  // 5.
  const float toPlane = -Vector3::Dot(ray.origin(), normal) - distance;
  if (Mathf::Approximately(along, 0.0f)) {
    enter = 0.0f;
    return false;
  }
  enter = toPlane / along;
  return enter > 0.0f;
}

std::string Plane::ToString(std::string_view format) const {
  return "(normal:" + normal.ToString(format) + ", distance:" + FormatFloat(distance, format) + ")";
}

std::ostream& operator<<(std::ostream& os, const Plane& value) { return os << value.ToString("R"); }

}  // namespace engine
