#pragma once
// A scene node: a name, an active flag, a layer, a tag and an ordered list of components, the
// first of which is always its Transform. Queries return components in the order they were added.
// Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Object.h"

namespace engine {

class Transform;
class MonoBehaviour;

class GameObject final : public Object {
 public:
  // A new active game object at the scene root with an identity Transform, layer 0, tag
  // "Untagged". This is the only way to make one.
  static Ref<GameObject> Create(std::string name = "New Game Object");
  // The first active game object whose name is name, or, when name holds '/', whose path from a
  // root matches (a leading '/' requires the first part to be a root). Missing when none.
  static Ref<GameObject> Find(std::string_view name);
  // Every active game object with the tag, in hierarchy order.
  static std::vector<Ref<GameObject>> FindGameObjectsWithTag(std::string_view tag);

  ~GameObject() override;

  Ref<Transform> transform() const;
  Ref<GameObject> self() const { return SelfAs<GameObject>(); }

  bool activeSelf() const { return activeSelf_; }
  // activeSelf of this object and of every ancestor.
  bool activeInHierarchy() const;
  // Changing the flag calls OnEnable / OnDisable on the behaviours that become active or
  // inactive (in this object and its descendants) and stops the coroutines of those that stop.
  void SetActive(bool value);

  int layer() const { return layer_; }
  // Layers are 0..31; other values are refused with an error.
  void SetLayer(int layer);
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  // Makes a T (constructed from args), attaches it after the existing components and returns
  // it. A MonoBehaviour is woken (Awake, then OnEnable when enabled) inside this call when the
  // object is active in the hierarchy; Start runs before its first Update.
  template <class T, class... Args>
  Ref<T> AddComponent(Args&&... args);

  template <class T>
  Ref<T> GetComponent() const;
  template <class T>
  std::vector<Ref<T>> GetComponents() const;
  // Every live component, Transform first.
  std::vector<Ref<Component>> GetAllComponents() const;
  // This object's component first, then its descendants depth-first in sibling order. Inactive
  // objects are skipped unless includeInactive (this object is searched even when inactive,
  // like the engine does, only with includeInactive).
  template <class T>
  Ref<T> GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<Ref<T>> GetComponentsInChildren(bool includeInactive = false) const;
  // This object's component, then the parent's, up to the root.
  template <class T>
  Ref<T> GetComponentInParent() const;

 private:
  friend class internal::ObjectAccess;
  friend class Object;
  explicit GameObject(std::string name);
  GameObject(const GameObject&) = delete;

  // Attaches component (already constructed) and runs its wake-up messages.
  void AttachComponent(const std::shared_ptr<Component>& component);
  // Calls visit(component) for this object's live components and then (when descend) for those
  // of the descendants that the inactive filter lets through; stops when visit returns true.
  template <class Visit>
  bool VisitComponents(bool descend, bool includeInactive, Visit&& visit) const;
  std::vector<GameObject*> ChildObjects() const;
  GameObject* ParentObject() const;
  // Index of component among this object's components, or -1.
  int IndexOfComponent(const Component* component) const;
  std::shared_ptr<Component> ComponentAt(int index) const;

  std::vector<std::shared_ptr<Component>> components_;
  bool activeSelf_ = true;
  int layer_ = 0;
  std::string tag_ = "Untagged";
};

// ---- templates ---------------------------------------------------------------------------------

template <class T, class... Args>
Ref<T> GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
  static_assert(!std::is_same_v<T, Transform>, "every GameObject already has its Transform");
  auto component = std::make_shared<T>(std::forward<Args>(args)...);
  if constexpr (std::is_copy_constructible_v<T>) {
    static_cast<Component&>(*component).cloner_ = [](const Component& c) -> std::shared_ptr<Component> {
      return std::make_shared<T>(static_cast<const T&>(c));
    };
  }
  AttachComponent(component);
  return Ref<T>(component);
}

template <class Visit>
bool GameObject::VisitComponents(bool descend, bool includeInactive, Visit&& visit) const {
  if (!includeInactive && !activeInHierarchy()) return false;
  // Copy: a visitor may add components; new ones are not visited.
  const auto components = components_;
  for (const auto& c : components) {
    if (c && !c->IsDestroyed() && visit(c)) return true;
  }
  if (!descend) return false;
  for (GameObject* child : ChildObjects()) {
    if (!includeInactive && !child->activeSelf_) continue;
    if (child->VisitComponents(true, includeInactive, visit)) return true;
  }
  return false;
}

template <class T>
Ref<T> GameObject::GetComponent() const {
  for (const auto& c : components_) {
    if (c && !c->IsDestroyed()) {
      if (auto t = std::dynamic_pointer_cast<T>(c)) return Ref<T>(std::move(t));
    }
  }
  return Ref<T>();
}

template <class T>
std::vector<Ref<T>> GameObject::GetComponents() const {
  std::vector<Ref<T>> out;
  for (const auto& c : components_) {
    if (c && !c->IsDestroyed()) {
      if (auto t = std::dynamic_pointer_cast<T>(c)) out.emplace_back(std::move(t));
    }
  }
  return out;
}

template <class T>
Ref<T> GameObject::GetComponentInChildren(bool includeInactive) const {
  Ref<T> found;
  VisitComponents(true, true, [&](const std::shared_ptr<Component>& c) {
    if (!includeInactive && !c->gameObject()->activeInHierarchy()) return false;
    if (auto t = std::dynamic_pointer_cast<T>(c)) {
      found = Ref<T>(std::move(t));
      return true;
    }
    return false;
  });
  return found;
}

template <class T>
std::vector<Ref<T>> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<Ref<T>> out;
  VisitComponents(true, includeInactive, [&](const std::shared_ptr<Component>& c) {
    if (auto t = std::dynamic_pointer_cast<T>(c)) out.emplace_back(std::move(t));
    return false;
  });
  return out;
}

template <class T>
Ref<T> GameObject::GetComponentInParent() const {
  for (const GameObject* go = this; go != nullptr; go = go->ParentObject()) {
    if (auto found = go->GetComponent<T>()) return found;
  }
  return Ref<T>();
}

template <class T>
  requires(!std::is_same_v<T, GameObject> && std::is_base_of_v<Object, T>)
Ref<T> Object::Instantiate(const Ref<T>& original) {
  static_assert(std::is_base_of_v<Component, T>, "Instantiate copies game objects or components");
  const T* component = original.operator->();
  GameObject* owner = component->gameObject().get();
  const int index = owner->IndexOfComponent(component);
  Ref<GameObject> copy = Instantiate(owner->self());
  return Ref<T>(std::dynamic_pointer_cast<T>(copy->ComponentAt(index)));
}

template <class T>
Ref<T> Component::GetComponent() const {
  return gameObject()->template GetComponent<T>();
}
template <class T>
std::vector<Ref<T>> Component::GetComponents() const {
  return gameObject()->template GetComponents<T>();
}
template <class T>
Ref<T> Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject()->template GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<Ref<T>> Component::GetComponentsInChildren(bool includeInactive) const {
  return gameObject()->template GetComponentsInChildren<T>(includeInactive);
}
template <class T>
Ref<T> Component::GetComponentInParent() const {
  return gameObject()->template GetComponentInParent<T>();
}

}  // namespace engine
