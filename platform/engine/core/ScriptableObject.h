#pragma once
// A data object that lives outside the scene: no game object, no transform. Assets loaded with
// Resources::Load are scriptable objects. Owned like every engine object (shared, handed out as
// Ref<T>); Object::Destroy marks it destroyed. Main thread only.

#include <memory>
#include <type_traits>

#include "platform/engine/base/EngineException.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Ref.h"

namespace engine {

class ScriptableObject : public Object {
 public:
  ~ScriptableObject() override = default;

  // A new T with its default values and an empty name.
  template <class T>
    requires std::is_base_of_v<ScriptableObject, T>
  static Ref<T> CreateInstance() {
    return Ref<T>(std::make_shared<T>());
  }

  // A copy of original made by T's copy constructor (the static type T), named after the
  // original with "(Clone)" appended. A missing original throws ArgumentException.
  template <class T>
    requires std::is_base_of_v<ScriptableObject, T>
  static Ref<T> Instantiate(const Ref<T>& original) {
    if (!original) throw ArgumentException("The Object you want to instantiate is null.");
    auto copy = std::make_shared<T>(static_cast<const T&>(*original.get()));
    copy->SetName(original->name() + "(Clone)");
    return Ref<T>(std::move(copy));
  }

 protected:
  ScriptableObject() = default;
  ScriptableObject(const ScriptableObject& other) = default;
};

}  // namespace engine
