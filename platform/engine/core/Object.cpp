/*
 * Gives engine objects their ids and the entry points for destroying and copying them. Destroy
 * only queues a request with a due time in World, whereas DestroyImmediate and Instantiate go
 * straight to ObjectAccess, which does the cascade and the deep copy.
 */
#include "platform/engine/core/Object.h"

#include <atomic>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/ObjectAccess.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/core/World.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/Time.h"

namespace engine {

namespace {

std::int64_t NextInstanceId() {
  // Relaxed order is enough, since ids need only be distinct.
  static std::atomic<std::int64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

bool RefuseTransform(const Ref<Object>& object) {
  if (dynamic_cast<const Transform*>(object.get()) != nullptr) {
    Debug::LogError("Destroying the Transform of '" + object->name() +
                    "' is not allowed; destroy its game object instead.");
    return true;
  }
  return false;
}

}  // namespace

Object::Object() : id_(NextInstanceId()) {}

Object::Object(const Object& other)
    : std::enable_shared_from_this<Object>(), name_(other.name_), id_(NextInstanceId()) {}

void Object::Destroy(const Ref<Object>& object, float delaySeconds) {
  if (!object || RefuseTransform(object)) return;
  // Zero and negative delays are due now; 2.5 seconds requested at time 10 are due at 12.5.
  const double delay = delaySeconds > 0.0f ? static_cast<double>(delaySeconds) : 0.0;
  internal::World::Get().pendingDestroys.push_back({object, Time::timeAsDouble() + delay});
}

void Object::DestroyImmediate(const Ref<Object>& object) {
  if (!object || RefuseTransform(object)) return;
  internal::ObjectAccess::DestroyNow(*object);
}

Ref<GameObject> Object::Instantiate(const Ref<GameObject>& original,
                                    const Ref<Transform>& parent, bool worldPositionStays) {
  Ref<GameObject> copy = Instantiate(original);
  // Awake and OnEnable of an active copy have already run at the scene root; the test covers a
  // copy they destroyed.
  if (copy && parent) copy->transform()->SetParent(parent, worldPositionStays);
  return copy;
}

}  // namespace engine

namespace engine {

Ref<GameObject> Object::Instantiate(const Ref<GameObject>& original) {
  // Dereferencing a missing original throws before anything is copied.
  return internal::ObjectAccess::CopyTree(*original);
}

}  // namespace engine
