#pragma once
// Helpers of the render pipeline's code.

#include "platform/engine/core/Object.h"
#include "platform/engine/core/Ref.h"

namespace engine {

class CoreUtils {
 public:
  CoreUtils() = delete;

  // Destroys obj: at the end of the frame while the application plays, at once otherwise. A
  // missing object is ignored.
  static void Destroy(const Ref<Object>& obj);
};

}  // namespace engine
