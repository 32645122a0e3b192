#pragma once
// The one loaded scene: the root game objects in order and queries over all objects.
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Transform.h"

namespace engine {

class Scene {
 public:
  Scene() = delete;

  // The root game objects in sibling order (live only).
  static std::vector<Ref<GameObject>> GetRootGameObjects();
  static int rootCount();
  // Every live game object, depth-first in hierarchy order.
  static std::vector<Ref<GameObject>> AllGameObjects();
  // root and its descendants, depth-first in sibling order (inactive ones included).
  static std::vector<Ref<GameObject>> AllGameObjectsUnder(const Ref<GameObject>& root);
  // Destroys every object at once (OnDisable/OnDestroy run). Used at quit and by tests.
  static void Clear();

  template <class T>
  static std::vector<Ref<T>> FindObjectsOfType(bool includeInactive = false) {
    std::vector<Ref<T>> out;
    for (const auto& root : GetRootGameObjects()) {
      for (auto& found : root->template GetComponentsInChildren<T>(includeInactive)) {
        out.push_back(std::move(found));
      }
    }
    return out;
  }
};

template <class T>
std::vector<Ref<T>> Object::FindObjectsOfType(bool includeInactive) {
  return Scene::FindObjectsOfType<T>(includeInactive);
}

template <class T>
Ref<T> Object::FindObjectOfType(bool includeInactive) {
  auto all = Scene::FindObjectsOfType<T>(includeInactive);
  return all.empty() ? Ref<T>() : all.front();
}

}  // namespace engine
