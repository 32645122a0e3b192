#pragma once
// Base of everything attached to a GameObject. A component belongs to exactly one game object for
// its whole life; it is made only through GameObject::AddComponent.
//
// Copies for Object::Instantiate come from Clone(). The default Clone uses T's copy constructor
// when T is copy-constructible (captured by AddComponent<T>); a component type that is not, or
// that needs a deeper copy, overrides Clone. A component without a copy is left out of the copy
// with a warning. Copy constructors of engine bases copy settings only, never links to objects.

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/core/Object.h"

namespace engine {

class GameObject;
class Transform;
class ObjectRemap;

class Component : public Object {
 public:
  // The owning game object (missing once the component is destroyed and the object is gone).
  Ref<GameObject> gameObject() const;
  Ref<Transform> transform() const;

  const std::string& name() const override;
  void SetName(std::string name) override;
  const std::string& tag() const;
  bool CompareTag(const std::string& tag) const;

  // Shortcuts to the game object's queries (defined in GameObject.h).
  template <class T>
  Ref<T> GetComponent() const;
  template <class T>
  std::vector<Ref<T>> GetComponents() const;
  template <class T>
  Ref<T> GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<Ref<T>> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  Ref<T> GetComponentInParent() const;

  // A new, unattached copy of this component's settings, or null when it cannot be copied.
  virtual std::shared_ptr<Component> Clone() const;
  // Called on each copy made by Object::Instantiate once the whole tree is copied and before
  // any copy is woken: a component that holds references to objects of its own tree points them
  // at the copies here (field = remap(field)). The default keeps every reference as copied.
  virtual void RemapReferences(const ObjectRemap& remap) { (void)remap; }

 protected:
  Component() = default;
  Component(const Component& other) : Object(other), cloner_(other.cloner_) {}

 private:
  friend class GameObject;
  friend class internal::ObjectAccess;
  using Cloner = std::shared_ptr<Component> (*)(const Component&);

  // The game object while attached. Raw because the game object owns its components and clears
  // this before it lets them go; gameObject() hands out a Ref built from it.
  GameObject* owner_ = nullptr;
  Cloner cloner_ = nullptr;
};

}  // namespace engine
