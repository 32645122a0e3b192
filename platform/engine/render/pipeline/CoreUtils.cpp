/*
 * Picks deferred or immediate destruction of an object by whether the application is playing, and
 * returns early on a missing one.
 */
#include "platform/engine/render/pipeline/CoreUtils.h"

#include "platform/engine/base/Application.h"

namespace engine {

void CoreUtils::Destroy(const Ref<Object>& obj) {
  if (!obj) return;
  if (Application::isPlaying()) {
    Object::Destroy(obj);
  } else {
    Object::DestroyImmediate(obj);
  }
}

}  // namespace engine
