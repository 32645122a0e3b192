/*
 * Answers point, box and ray queries on an axis-aligned box. The corners are derived from centre
 * and extents on each call, and SqrDistance builds on ClosestPoint, which clamps the point to
 * those corners.
 */
#include "platform/engine/math/Bounds.h"

#include <ostream>

#include <cmath>
#include <utility>

#include "platform/engine/math/MathInternal.h"

namespace engine {

bool Bounds::Contains(Vector3 point) const {
  const Vector3 lo = min(), hi = max();
  return point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y && point.z >= lo.z &&
         point.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& other) const {
  const Vector3 lo = min(), hi = max(), oLo = other.min(), oHi = other.max();
  return lo.x <= oHi.x && hi.x >= oLo.x && lo.y <= oHi.y && hi.y >= oLo.y && lo.z <= oHi.z && hi.z >= oLo.z;
}

bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
  // Slab method: intersect the ray's parameter interval with each axis' [min, max] slab.
  const Vector3 lo = min(), hi = max();
  const Vector3 o = ray.origin(), d = ray.direction();
  float tNear = -Mathf::Infinity, tFar = Mathf::Infinity;
  for (int axis = 0; axis < 3; ++axis) {
    // A ray parallel to the slab never crosses its planes, and dividing by zero could give NaN, so
    // only the origin's position decides.
    if (d[axis] == 0.0f) {
      if (o[axis] < lo[axis] || o[axis] > hi[axis]) return false;
      continue;
    }
    float t0 = (lo[axis] - o[axis]) / d[axis];
    float t1 = (hi[axis] - o[axis]) / d[axis];
    // A negative direction reaches the max plane first.
    if (t0 > t1) std::swap(t0, t1);
    tNear = Mathf::Max(tNear, t0);
    tFar = Mathf::Min(tFar, t1);
    if (tNear > tFar) return false;
  }
  if (tFar < 0.0f) return false;
  // For x from -1 to 1, an origin at x = -3 heading along +x gets 2 and 4, so distance is 2; from
  // inside, tNear is negative and becomes 0. A miss leaves distance untouched.
  distance = Mathf::Max(tNear, 0.0f);
  return true;
}

Vector3 Bounds::ClosestPoint(Vector3 point) const {
  return Vector3::Min(Vector3::Max(point, min()), max());
}

float Bounds::SqrDistance(Vector3 point) const { return (ClosestPoint(point) - point).sqrMagnitude(); }

std::string Bounds::ToString(std::string_view format) const {
  return "Center: " + center.ToString(format) + ", Extents: " + extents.ToString(format);
}

std::ostream& operator<<(std::ostream& os, const Bounds& value) { return os << value.ToString("R"); }

}  // namespace engine
