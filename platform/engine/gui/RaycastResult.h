#pragma once
// One hit of a UI raycast: the game object hit and its place in the front-to-back order.

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"

namespace engine {

struct RaycastResult {
  Ref<GameObject> gameObject;
  int index = 0;  // 0 for the frontmost hit
};

}  // namespace engine
