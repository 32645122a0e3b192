#include "platform/engine/math/Ray.h"

namespace engine {

std::string Ray::ToString(std::string_view format) const {
  return "Origin: " + origin_.ToString(format) + ", Dir: " + direction_.ToString(format);
}

}  // namespace engine
