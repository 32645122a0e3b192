#pragma once
// The engine's way into the private parts of its objects (internal to the engine layer): the
// destroy cascade and the behaviour messages. Main thread only.

#include <memory>
#include <vector>

#include "platform/engine/core/Ref.h"

namespace engine {

class Object;
class Component;
class GameObject;
class MonoBehaviour;
class Transform;

namespace internal {

class ObjectAccess {
 public:
  // Destroys object at once with its cascade; no effect when already destroyed.
  static void DestroyNow(Object& object);
  static void DestroyGameObject(GameObject& gameObject);
  static void DestroyComponent(Component& component);

  // Behaviour messages; each catches and logs what the message throws.
  // Awake when not yet awake, then OnEnable when enabled and active in the hierarchy.
  static void Wake(MonoBehaviour& behaviour);
  // OnDisable when enabled now, and stops the behaviour's coroutines.
  static void Sleep(MonoBehaviour& behaviour);
  static bool IsEnabledNow(const MonoBehaviour& behaviour);
  // Start when it has not run yet; returns true when it ran.
  static bool StartIfNeeded(MonoBehaviour& behaviour);
  static bool HasStarted(const MonoBehaviour& behaviour);
  static void CallUpdate(MonoBehaviour& behaviour);
  static void CallLateUpdate(MonoBehaviour& behaviour);

  // Wakes or sleeps every behaviour of gameObject and its descendants according to whether
  // each object is active in the hierarchy now. Called after anything that may change that.
  static void RefreshActivity(GameObject& gameObject);

  // The deep copy behind Object::Instantiate: the copy is at the scene root with original's world
  // position and rotation and its local scale; behaviours are woken after the whole tree is built.
  static Ref<GameObject> CopyTree(const GameObject& original);

  // Attaches component to go without Awake/OnEnable (used while copying).
  static void AttachWithoutWaking(GameObject& go, const std::shared_ptr<Component>& component);

  // Transform hierarchy links.
  static void SetParentLink(Transform& child, Transform* parent, int siblingIndex);
  static void DetachLink(Transform& child);
};

}  // namespace internal
}  // namespace engine
