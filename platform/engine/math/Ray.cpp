/*
 * Writes a ray as origin then direction, passing the same number format to both vectors.
 */
#include "platform/engine/math/Ray.h"

#include <ostream>

namespace engine {

std::string Ray::ToString(std::string_view format) const {
  return "Origin: " + origin_.ToString(format) + ", Dir: " + direction_.ToString(format);
}

std::ostream& operator<<(std::ostream& os, const Ray& value) { return os << value.ToString("R"); }

}  // namespace engine
