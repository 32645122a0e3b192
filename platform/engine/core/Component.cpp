/*
 * Answers a component's name, tag and transform by forwarding to the game object that owns it,
 * with a fallback for one that is not attached.
 */
#include "platform/engine/core/Component.h"

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"

namespace engine {

namespace {
const std::string kUntagged = "Untagged";
}  // namespace

Ref<GameObject> Component::gameObject() const {
  return owner_ != nullptr ? owner_->self() : Ref<GameObject>();
}

Ref<Transform> Component::transform() const {
  return owner_ != nullptr ? owner_->transform() : Ref<Transform>();
}

const std::string& Component::name() const {
  return owner_ != nullptr ? owner_->name() : Object::name();
}

// While attached this renames the game object itself, so its other components report the new name
// too.
void Component::SetName(std::string name) {
  if (owner_ != nullptr) {
    owner_->SetName(std::move(name));
  } else {
    Object::SetName(std::move(name));
  }
}

const std::string& Component::tag() const { return owner_ != nullptr ? owner_->tag() : kUntagged; }

bool Component::CompareTag(const std::string& tag) const { return this->tag() == tag; }

std::shared_ptr<Component> Component::Clone() const {
  // cloner_ stays null when AddComponent<T> found T not copy-constructible.
  return cloner_ != nullptr ? cloner_(*this) : nullptr;
}

}  // namespace engine
