/*
 * Bounds-checked component access and text output for Vector2Int; both index operators throw
 * through the same helper, and the stream operator prints through ToString.
 */
#include "platform/engine/math/Vector2Int.h"

#include <ostream>

#include "platform/engine/math/MathInternal.h"

namespace engine {

int Vector2Int::operator[](int index) const {
  switch (index) {
    case 0: return x;
    case 1: return y;
    default: internal::ThrowBadIndex("Vector2Int");
  }
}

int& Vector2Int::operator[](int index) {
  switch (index) {
    case 0: return x;
    case 1: return y;
    default: internal::ThrowBadIndex("Vector2Int");
  }
}

std::string Vector2Int::ToString(std::string_view format) const {
  return "(" + FormatInt(x, format) + ", " + FormatInt(y, format) + ")";
}

// An empty format is passed, just as the parameterless ToString does.
std::ostream& operator<<(std::ostream& os, const Vector2Int& value) { return os << value.ToString({}); }

}  // namespace engine
