#pragma once
// The engine's object registry (internal to the engine layer): who owns the game objects, the
// order of the scene's roots and of the behaviours, and the destroys waiting for the end of the
// frame. Main thread only.

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/core/Ref.h"

namespace engine {

class Object;
class GameObject;
class MonoBehaviour;

namespace internal {

struct World {
  struct PendingDestroy {
    Ref<Object> object;
    double dueTime = 0;  // scaled time at or after which it goes
  };

  // Owns every live game object; the hierarchy itself uses plain pointers.
  std::unordered_map<const GameObject*, std::shared_ptr<GameObject>> objects;
  // Scene roots in sibling order.
  std::vector<GameObject*> roots;
  // Every behaviour ever attached and not yet destroyed, in creation order.
  std::vector<std::weak_ptr<MonoBehaviour>> behaviours;
  std::vector<PendingDestroy> pendingDestroys;

  static World& Get();
};

}  // namespace internal
}  // namespace engine
