/*
 * Creates the process's one registry on first use, so even static initialisers may call Get.
 */
#include "platform/engine/core/World.h"

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/MonoBehaviour.h"

namespace engine::internal {

World& World::Get() {
  static World world;
  return world;
}

}  // namespace engine::internal
