/*
 * Holds the out-of-line parts of the float vector: checked indexing, the operations that divide by
 * a length, and text output.
 */
#include "platform/engine/math/Vector4.h"

#include <ostream>

#include "platform/engine/math/MathInternal.h"

namespace engine {

float Vector4::operator[](int index) const {
  switch (index) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    case 3: return w;
    default: internal::ThrowBadIndex("Vector4");
  }
}

float& Vector4::operator[](int index) {
  switch (index) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    case 3: return w;
    default: internal::ThrowBadIndex("Vector4");
  }
}

Vector4 Vector4::Normalize(Vector4 value) {
  const float mag = value.magnitude();
  // A NaN length also fails this test and yields zero.
  if (mag > kEpsilon) return value / mag;
  return zero;
}

Vector4 Vector4::MoveTowards(Vector4 current, Vector4 target, float maxDistanceDelta) {
  const Vector4 diff = target - current;
  const float sqDist = diff.sqrMagnitude();
  // Equal points return here, before the division by their distance. The sign check matters
  // because squaring would hide a negative step, which moves away from target: from the origin
  // towards (3, 4, 0, 0), a step of 2 gives (1.2, 1.6, 0, 0) and -2 gives (-1.2, -1.6, 0, 0).
  if (sqDist == 0.0f || (maxDistanceDelta >= 0.0f && sqDist <= maxDistanceDelta * maxDistanceDelta)) {
    return target;
  }
  return current + diff / Mathf::Sqrt(sqDist) * maxDistanceDelta;
}

Vector4 Vector4::Project(Vector4 a, Vector4 b) {
  const float sqr = Dot(b, b);
  if (sqr < Mathf::Epsilon) return zero;
  return b * (Dot(a, b) / sqr);
}

std::string Vector4::ToString(std::string_view format) const {
  return internal::JoinFloats("(", format, ")", x, y, z, w);
}

std::ostream& operator<<(std::ostream& os, const Vector4& value) { return os << value.ToString("R"); }

}  // namespace engine
