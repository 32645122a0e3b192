/*
 * Picks and throws the exception for a reference that has no live object.
 */
#include "platform/engine/core/Ref.h"

#include <string>

#include "platform/engine/base/EngineException.h"

namespace engine::internal {

void ThrowMissing(const void* object, bool destroyed, const char* name) {
  if (object == nullptr || !destroyed) {
    throw NullReferenceException("Object reference not set to an instance of an object.");
  }
  // A null name becomes an empty one, because a std::string cannot be made from a null pointer.
  throw MissingReferenceException(std::string("The object '") + (name ? name : "") +
                                  "' has been destroyed but it is still being accessed.");
}

}  // namespace engine::internal
