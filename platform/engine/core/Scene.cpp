/*
 * Answers queries about the live hierarchy by walking the world's root list and each transform's
 * children, and tears that hierarchy down. Results are separate lists of Refs, so callers can
 * change the scene while going through one. rootCount builds such a list merely to measure it.
 */
#include "platform/engine/core/Scene.h"

#include "platform/engine/core/ObjectAccess.h"
#include "platform/engine/core/World.h"

namespace engine {

namespace {

void Collect(GameObject* go, std::vector<Ref<GameObject>>& out) {
  out.push_back(go->self());
  for (Transform* child : go->transform()->childPointers()) {
    Collect(child->gameObject().get(), out);
  }
}

}  // namespace

std::vector<Ref<GameObject>> Scene::GetRootGameObjects() {
  std::vector<Ref<GameObject>> out;
  for (GameObject* root : internal::World::Get().roots) {
    if (!root->IsDestroyed()) out.push_back(root->self());
  }
  return out;
}

int Scene::rootCount() { return static_cast<int>(GetRootGameObjects().size()); }

std::vector<Ref<GameObject>> Scene::AllGameObjects() {
  std::vector<Ref<GameObject>> out;
  for (GameObject* root : internal::World::Get().roots) {
    if (!root->IsDestroyed()) Collect(root, out);
  }
  return out;
}

std::vector<Ref<GameObject>> Scene::AllGameObjectsUnder(const Ref<GameObject>& root) {
  std::vector<Ref<GameObject>> out;
  if (root) Collect(root.get(), out);
  return out;
}

void Scene::Clear() {
  internal::World& world = internal::World::Get();
  world.pendingDestroys.clear();
  // Messages may create new roots; repeat until the scene is empty (bounded, in case a message
  // keeps making objects).
  for (int pass = 0; pass < 8 && !world.roots.empty(); ++pass) {
    // Iterates over a separate list because destroying objects may change world.roots.
    const auto roots = GetRootGameObjects();
    for (const auto& root : roots) {
      // Destroying an earlier root may have destroyed this one too; its Ref then tests false.
      if (root) internal::ObjectAccess::DestroyGameObject(*root);
    }
  }
  // Callbacks run by the passes may have queued more destructions since the first clear.
  world.pendingDestroys.clear();
  world.behaviours.clear();
}

}  // namespace engine
