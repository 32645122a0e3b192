/*
 * Indexed access and text output for the integer vector; the stream operator goes through ToString
 * with an empty format.
 */
#include "platform/engine/math/Vector3Int.h"

#include <ostream>

#include "platform/engine/math/MathInternal.h"

namespace engine {

int Vector3Int::operator[](int index) const {
  switch (index) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    // This branch returns no value, so both overloads rely on ThrowBadIndex not returning.
    default: internal::ThrowBadIndex("Vector3Int");
  }
}

int& Vector3Int::operator[](int index) {
  switch (index) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    default: internal::ThrowBadIndex("Vector3Int");
  }
}

std::string Vector3Int::ToString(std::string_view format) const {
  return "(" + FormatInt(x, format) + ", " + FormatInt(y, format) + ", " + FormatInt(z, format) + ")";
}

std::ostream& operator<<(std::ostream& os, const Vector3Int& value) { return os << value.ToString({}); }

}  // namespace engine
