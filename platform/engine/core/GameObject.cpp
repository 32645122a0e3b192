/*
 * Creates scene nodes, registers them with the World and searches them by name, path or tag.
 * Create puts the Transform in the first component slot, and the walks up and down the hierarchy
 * go through that slot to reach parents and children. Searches start at world.roots and work on
 * raw pointers, making a Ref only for what they return. Attaching a component or changing the
 * active flag bumps SceneRevision before ObjectAccess wakes or refreshes behaviours.
 */
#include "platform/engine/core/GameObject.h"

#include <algorithm>

#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/ObjectAccess.h"
#include "platform/engine/core/SceneRevision.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/core/World.h"
#include "platform/engine/base/Debug.h"

namespace engine {

namespace {

// Splits "a/b/c" into its non-empty parts.
std::vector<std::string_view> SplitPath(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // Empty pieces fail end > start: "a//b/" gives a and b, and the last round, at start 5, finds
  // nothing and moves start to 6, which ends the loop.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Lists parents before their children and drops the whole subtree below an inactive object, so
// when started from a root it collects just the objects active in the hierarchy.
void CollectActive(GameObject* go, std::vector<GameObject*>& out) {
  if (!go->activeSelf()) return;
  out.push_back(go);
  for (Transform* child : go->transform()->childPointers()) {
    CollectActive(child->gameObject().get(), out);
  }
}

}  // namespace

GameObject::GameObject(std::string name) { SetName(std::move(name)); }

// A component may outlive its object through another shared_ptr; clearing the raw back pointer
// makes its gameObject() return an empty Ref instead of reading freed memory.
GameObject::~GameObject() {
  for (const auto& c : components_) {
    if (c) c->owner_ = nullptr;
  }
}

Ref<GameObject> GameObject::Create(std::string name) {
  std::shared_ptr<GameObject> go(new GameObject(std::move(name)));
  auto transform = std::make_shared<Transform>();
  transform->owner_ = go.get();
  go->components_.push_back(transform);
  internal::World& world = internal::World::Get();
  world.objects.emplace(go.get(), go);
  world.roots.push_back(go.get());
  return Ref<GameObject>(go);
}

Ref<GameObject> GameObject::Find(std::string_view name) {
  internal::World& world = internal::World::Get();
  if (name.find('/') != std::string_view::npos) {
    const bool fromRoot = !name.empty() && name.front() == '/';
    const auto parts = SplitPath(name);
    if (parts.empty()) return Ref<GameObject>();
    // The path may start at any active object unless it is anchored at a root.
    std::vector<GameObject*> starts;
    if (fromRoot) {
      for (GameObject* root : world.roots) {
        if (!root->IsDestroyed() && root->activeSelf()) starts.push_back(root);
      }
    } else {
      for (GameObject* root : world.roots) {
        if (!root->IsDestroyed()) CollectActive(root, starts);
      }
    }
    // A start that matches the first part but fails deeper down does not end the search; the next
    // one is tried. For "a/b", an a without an active child b is passed over.
    for (GameObject* start : starts) {
      if (start->name() != parts.front()) continue;
      Transform* at = start->transform().get();
      for (size_t i = 1; at != nullptr && i < parts.size(); ++i) {
        Transform* next = nullptr;
        for (Transform* child : at->childPointers()) {
          if (child->name() == parts[i] && child->gameObject()->activeSelf()) {
            next = child;
            break;
          }
        }
        at = next;
      }
      if (at != nullptr) return at->gameObject();
    }
    return Ref<GameObject>();
  }
  std::vector<GameObject*> all;
  for (GameObject* root : world.roots) {
    if (!root->IsDestroyed()) CollectActive(root, all);
  }
  for (GameObject* go : all) {
    if (go->name() == name) return go->self();
  }
  return Ref<GameObject>();
}

std::vector<Ref<GameObject>> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> all;
  for (GameObject* root : internal::World::Get().roots) {
    if (!root->IsDestroyed()) CollectActive(root, all);
  }
  std::vector<Ref<GameObject>> out;
  for (GameObject* go : all) {
    if (go->tag_ == tag) out.push_back(go->self());
  }
  return out;
}

Ref<Transform> GameObject::transform() const {
  if (components_.empty()) return Ref<Transform>();
  // The unchecked cast relies on Create inserting the Transform first and AttachComponent only
  // appending after it.
  return Ref<Transform>(std::static_pointer_cast<Transform>(components_.front()));
}

bool GameObject::activeInHierarchy() const {
  if (IsDestroyed()) return false;
  for (const GameObject* go = this; go != nullptr; go = go->ParentObject()) {
    if (!go->activeSelf_) return false;
  }
  return true;
}

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value) return;
  // Stored before RefreshActivity runs, so activeInHierarchy already gives the new answer by then.
  activeSelf_ = value;
  SceneRevision::Bump();
  internal::ObjectAccess::RefreshActivity(*this);
}

void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Debug::LogError("A game object can only be in one layer. The layer needs to be in the range "
                    "[0...31]");
    return;
  }
  if (layer_ == layer) return;
  layer_ = layer;
  SceneRevision::Bump();
}

std::vector<Ref<Component>> GameObject::GetAllComponents() const {
  std::vector<Ref<Component>> out;
  for (const auto& c : components_) {
    if (c && !c->IsDestroyed()) out.emplace_back(c);
  }
  return out;
}

void GameObject::AttachComponent(const std::shared_ptr<Component>& component) {
  // Owner and list entry are set before Wake, so that code run while waking can already use
  // gameObject() and find this component by query.
  component->owner_ = this;
  components_.push_back(component);
  SceneRevision::Bump();
  if (auto behaviour = std::dynamic_pointer_cast<MonoBehaviour>(component)) {
    // Joining the list before Wake keeps creation order: a behaviour added while this one wakes
    // lands behind it.
    internal::World::Get().behaviours.push_back(behaviour);
    internal::ObjectAccess::Wake(*behaviour);
  }
}

// Returns a copy of the child list, so VisitComponents does not iterate the Transform's own list
// while its visitors run.
std::vector<GameObject*> GameObject::ChildObjects() const {
  std::vector<GameObject*> out;
  if (components_.empty()) return out;
  const auto* t = static_cast<const Transform*>(components_.front().get());
  out.reserve(t->childPointers().size());
  for (Transform* child : t->childPointers()) out.push_back(child->owner_);
  return out;
}

GameObject* GameObject::ParentObject() const {
  if (components_.empty()) return nullptr;
  const auto* t = static_cast<const Transform*>(components_.front().get());
  return t->parentPointer() != nullptr ? t->parentPointer()->owner_ : nullptr;
}

// Instantiate takes this index from the original and passes it to ComponentAt on the copy, so both
// must hold their components in the same order.
int GameObject::IndexOfComponent(const Component* component) const {
  for (size_t i = 0; i < components_.size(); ++i) {
    if (components_[i].get() == component) return static_cast<int>(i);
  }
  return -1;
}

std::shared_ptr<Component> GameObject::ComponentAt(int index) const {
  // The negative test comes first because the -1 of IndexOfComponent would become a huge value
  // once cast to size_t.
  if (index < 0 || static_cast<size_t>(index) >= components_.size()) return nullptr;
  return components_[static_cast<size_t>(index)];
}

}  // namespace engine
