/*
 * Carries out the behaviour lifecycle, the destroy cascade, the deep copy and the parent links on
 * the private members of engine objects. Activity changes reach behaviours through Wake and Sleep,
 * whose flags keep OnEnable and OnDisable paired. Destroying sends the messages first, then sets
 * the destroyed flags and cuts the links; copying builds and remaps the whole tree before it wakes
 * anything. Messages run arbitrary behaviour code that can change the hierarchy or destroy
 * objects, so loops here walk copied lists and state is tested again after a message.
 */
#include "platform/engine/core/ObjectAccess.h"

#include <algorithm>
#include <string>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/ObjectRemap.h"
#include "platform/engine/core/Scene.h"
#include "platform/engine/core/SceneRevision.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/core/World.h"
#include "platform/engine/base/CoroutineScheduler.h"
#include "platform/engine/base/Debug.h"

namespace engine::internal {

namespace {

// Runs one behaviour message; what it throws is logged and goes no further, like the engine.
template <class F>
void Guarded(F&& call) {
  try {
    call();
  } catch (...) {
    Debug::LogException(std::current_exception());
  }
}

// gameObject and its descendants, parents before children, in sibling order.
void CollectTree(GameObject& go, std::vector<std::shared_ptr<GameObject>>& out) {
  // Owning pointers keep each object's memory valid through the cascade, even after World and the
  // parents have let go of it.
  out.push_back(std::static_pointer_cast<GameObject>(go.shared_from_this()));
  Transform* t = go.transform().get();
  const std::vector<Transform*> children = t->childPointers();
  for (Transform* child : children) CollectTree(*child->gameObject().get(), out);
}

// Returns an owning snapshot, so a message that adds or removes components does not disturb the
// caller's loop.
std::vector<std::shared_ptr<MonoBehaviour>> BehavioursOf(const GameObject& go) {
  std::vector<std::shared_ptr<MonoBehaviour>> out;
  for (const auto& c : go.GetAllComponents()) {
    if (auto b = std::dynamic_pointer_cast<MonoBehaviour>(c.shared())) out.push_back(b);
  }
  return out;
}

}  // namespace

void ObjectAccess::Wake(MonoBehaviour& behaviour) {
  if (behaviour.IsDestroyed()) return;
  GameObject* go = behaviour.owner_;
  if (go == nullptr || !go->activeInHierarchy()) return;
  if (!behaviour.awake_) {
    // Set before the call: if Awake toggles enabled, OnEnabledChanged re-enters Wake, which must
    // not run Awake again.
    behaviour.awake_ = true;
    Guarded([&] { behaviour.Awake(); });
    // Awake may have destroyed or detached the behaviour or deactivated its object, and then
    // OnEnable must not follow.
    if (behaviour.IsDestroyed() || behaviour.owner_ == nullptr ||
        !behaviour.owner_->activeInHierarchy()) {
      return;
    }
  }
  // Awake runs even on a disabled behaviour, but OnEnable waits for enabled. If a nested Wake has
  // already sent OnEnable, enabledNow_ prevents a second one.
  if (behaviour.enabled() && !behaviour.enabledNow_) {
    behaviour.enabledNow_ = true;
    Guarded([&] { behaviour.OnEnable(); });
  }
}

void ObjectAccess::Sleep(MonoBehaviour& behaviour) {
  if (behaviour.enabledNow_) {
    // Cleared first, so an OnDisable that leads back here is not sent twice.
    behaviour.enabledNow_ = false;
    Guarded([&] { behaviour.OnDisable(); });
  }
  // Outside the test because StartCoroutine asks only for an active object: a disabled behaviour
  // can have routines too.
  CoroutineScheduler::Instance().StopAllOf(&behaviour);
}

bool ObjectAccess::IsEnabledNow(const MonoBehaviour& behaviour) { return behaviour.enabledNow_; }

bool ObjectAccess::StartIfNeeded(MonoBehaviour& behaviour) {
  if (behaviour.started_) return false;
  // Set before the call, so a Start that throws is logged once and not tried again.
  behaviour.started_ = true;
  Guarded([&] { behaviour.Start(); });
  return true;
}

bool ObjectAccess::HasStarted(const MonoBehaviour& behaviour) { return behaviour.started_; }

void ObjectAccess::CallUpdate(MonoBehaviour& behaviour) {
  Guarded([&] { behaviour.Update(); });
}

void ObjectAccess::CallLateUpdate(MonoBehaviour& behaviour) {
  Guarded([&] { behaviour.LateUpdate(); });
}

void ObjectAccess::RefreshActivity(GameObject& gameObject) {
  if (gameObject.IsDestroyed()) return;
  struct Walker {
    static void Visit(GameObject& go, bool active) {
      for (const auto& b : BehavioursOf(go)) {
        // A message to an earlier behaviour in the snapshot may have destroyed this one.
        if (b->IsDestroyed()) continue;
        if (active) {
          Wake(*b);
        } else {
          Sleep(*b);
        }
      }
      const std::vector<Transform*> children = go.transform()->childPointers();
      for (Transform* child : children) {
        if (child->IsDestroyed()) continue;
        GameObject* childGo = child->gameObject().get();
        // A message above may have changed the hierarchy; recompute rather than inherit.
        Visit(*childGo, childGo->activeInHierarchy());
      }
    }
  };
  Walker::Visit(gameObject, gameObject.activeInHierarchy());
}

void ObjectAccess::DestroyNow(Object& object) {
  // Whatever it was (an object, a component, a mesh, a material), a camera may have shown it.
  SceneRevision::Bump();
  if (auto* go = dynamic_cast<GameObject*>(&object)) {
    DestroyGameObject(*go);
  } else if (auto* component = dynamic_cast<Component*>(&object)) {
    DestroyComponent(*component);
  } else if (!object.IsDestroyed()) {
    // The hook runs while the object still tests as alive. The release store below pairs with the
    // acquire load in IsDestroyed, which other threads may call.
    object.OnObjectDestroy();
    object.destroyed_.store(true, std::memory_order_release);
  }
}

void ObjectAccess::DestroyGameObject(GameObject& gameObject) {
  if (gameObject.IsDestroyed()) return;
  std::vector<std::shared_ptr<GameObject>> tree;
  CollectTree(gameObject, tree);

  // Messages first, while the hierarchy is still whole: OnDisable of every running behaviour,
  // then OnDestroy of every awake one.
  for (const auto& go : tree) {
    for (const auto& b : BehavioursOf(*go)) Sleep(*b);
  }
  for (const auto& go : tree) {
    for (const auto& b : BehavioursOf(*go)) {
      // Clearing awake_ before the call also covers an OnDestroy that destroys this same object:
      // the nested cascade skips the behaviours already told and completes the destruction, and
      // the test after the loops ends the outer one.
      if (b->awake_ && !b->IsDestroyed()) {
        b->awake_ = false;  // OnDestroy once only
        Guarded([&] { b->OnDestroy(); });
      }
    }
  }
  if (gameObject.IsDestroyed()) return;  // an OnDestroy destroyed it already

  // Messages may have added children; take the tree again.
  tree.clear();
  CollectTree(gameObject, tree);
  // Only the top of the tree is unlinked from the surviving hierarchy; links inside the tree are
  // cleared in the last loop.
  DetachLink(*gameObject.transform().get());

  World& world = World::Get();
  for (const auto& go : tree) {
    for (const auto& c : go->components_) {
      if (!c->IsDestroyed()) {
        c->OnObjectDestroy();
        c->destroyed_.store(true, std::memory_order_release);
        // Routines started by the messages above end with their host, not a frame later.
        if (auto* b = dynamic_cast<MonoBehaviour*>(c.get())) {
          CoroutineScheduler::Instance().StopAllOf(b);
        }
      }
    }
    go->OnObjectDestroy();
    go->destroyed_.store(true, std::memory_order_release);
  }
  for (const auto& go : tree) {
    // The Transform is the first component of a game object, which makes the static cast valid.
    auto* t = static_cast<Transform*>(go->components_.front().get());
    // A Ref may keep this Transform's memory longer than its neighbours', so it must not hold raw
    // pointers to them.
    t->parent_ = nullptr;
    t->children_.clear();
    world.objects.erase(go.get());
  }
  // The behaviour list drops dead entries at the end of the frame.
}

void ObjectAccess::DestroyComponent(Component& component) {
  if (component.IsDestroyed()) return;
  if (dynamic_cast<Transform*>(&component) != nullptr) {
    Debug::LogError("Destroying a Transform is not allowed; destroy its game object instead.");
    return;
  }
  // Removal from the owner's list below may drop the last other reference, yet owner_ is still
  // written after it.
  auto keep = component.shared_from_this();
  if (auto* b = dynamic_cast<MonoBehaviour*>(&component)) {
    Sleep(*b);
    if (b->awake_) {
      b->awake_ = false;
      Guarded([&] { b->OnDestroy(); });
    }
    // OnDestroy may have destroyed this component, directly or with its whole game object.
    if (component.IsDestroyed()) return;
  }
  component.OnObjectDestroy();
  component.destroyed_.store(true, std::memory_order_release);
  if (auto* b = dynamic_cast<MonoBehaviour*>(&component)) {
    CoroutineScheduler::Instance().StopAllOf(b);  // also those its OnDestroy started
  }
  if (GameObject* go = component.owner_) {
    auto& list = go->components_;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const auto& c) { return c.get() == &component; }),
               list.end());
  }
  component.owner_ = nullptr;
}

namespace {

// Copies go's components (after the Transform) into copy, without waking anything, and notes
// every original -> copy pair in remap.
void CopyInto(const GameObject& go, GameObject& copy, ObjectRemap& remap) {
  copy.SetLayer(go.layer());
  copy.SetTag(go.tag());
  remap.Add(&go, copy.shared_from_this());
  remap.Add(go.transform().get(), copy.transform().shared());
  const std::vector<Ref<Component>> components = go.GetAllComponents();
  // Index 0 is the Transform, which the copy already has; CopyTree copies its pose.
  for (size_t i = 1; i < components.size(); ++i) {
    std::shared_ptr<Component> clone = components[i]->Clone();
    if (!clone) {
      // With no pair added to remap, references to this component keep pointing at the original.
      Debug::LogWarning("Instantiate: a component of '" + go.name() +
                        "' cannot be copied and was left out of the copy.");
      continue;
    }
    ObjectAccess::AttachWithoutWaking(copy, clone);
    remap.Add(components[i].get(), clone);
  }
}

}  // namespace

// Sets the owner, the component list entry and, for a behaviour, the World list entry. Its
// lifecycle flags are not touched, so a later RefreshActivity can send Awake and OnEnable.
void ObjectAccess::AttachWithoutWaking(GameObject& go, const std::shared_ptr<Component>& component) {
  component->owner_ = &go;
  go.components_.push_back(component);
  if (auto behaviour = std::dynamic_pointer_cast<MonoBehaviour>(component)) {
    World::Get().behaviours.push_back(behaviour);
  }
}

Ref<GameObject> ObjectAccess::CopyTree(const GameObject& original) {
  struct Copier {
    // Makes the copy of go under parent (nullptr: root), active flags as the original's but
    // with nothing woken yet.
    static Ref<GameObject> Copy(const GameObject& go, Transform* parent, ObjectRemap& remap) {
      Ref<GameObject> copy = GameObject::Create(go.name());
      copy->activeSelf_ = go.activeSelf_;
      Transform& source = *go.transform().get();
      Transform& target = *copy->transform().get();
      // Index -1 appends, so the children of the copy keep the original's sibling order.
      if (parent != nullptr) SetParentLink(target, parent, -1);
      target.localPosition_ = source.localPosition_;
      target.localRotation_ = source.localRotation_;
      target.localScale_ = source.localScale_;
      target.MarkWorldStale();
      CopyInto(go, *copy, remap);
      const std::vector<Transform*> children = source.children_;
      for (Transform* child : children) Copy(*child->gameObject().get(), &target, remap);
      return copy;
    }
  };
  ObjectRemap remap;
  Ref<GameObject> copy = Copier::Copy(original, nullptr, remap);
  // Needs a second pass: a component near the root may refer to an object deeper down, whose pair
  // is in remap only once the whole tree is copied.
  for (const auto& go : Scene::AllGameObjectsUnder(copy)) {
    for (const auto& c : go->GetAllComponents()) {
      Guarded([&] { c->RemapReferences(remap); });
    }
  }
  copy->SetName(original.name() + "(Clone)");
  Transform& target = *copy->transform().get();
  const Transform& source = *original.transform().get();
  // The copy has no parent, so its local pose equals its world pose. An original at local x 2
  // under an unrotated, unscaled parent at x 10 has world x 12, and the copy gets local x 12.
  // Scale stays the local one.
  target.localPosition_ = source.position();
  target.localRotation_ = source.rotation();
  target.MarkWorldStale();
  // Comes last so that Awake and OnEnable see the full tree with remapped references, final name
  // and pose.
  RefreshActivity(*copy);
  return copy;
}

// Moves child under parent, or among the scene roots when parent is null. Its local pose is kept,
// so its world pose follows the new parent. The parent must not lie below child, as walks such as
// CollectTree would then never end.
void ObjectAccess::SetParentLink(Transform& child, Transform* parent, int siblingIndex) {
  SceneRevision::Bump();
  // Detaching first means the index counts the list without child: moving A in A, B, C to index 2
  // leaves B, C and gives B, C, A. Negative or too large indices append.
  DetachLink(child);
  World& world = World::Get();
  if (parent != nullptr) {
    auto& list = parent->children_;
    const size_t at = (siblingIndex < 0 || static_cast<size_t>(siblingIndex) > list.size())
                          ? list.size()
                          : static_cast<size_t>(siblingIndex);
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), &child);
    child.parent_ = parent;
  } else {
    auto& list = world.roots;
    const size_t at = (siblingIndex < 0 || static_cast<size_t>(siblingIndex) > list.size())
                          ? list.size()
                          : static_cast<size_t>(siblingIndex);
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), child.owner_);
  }
  child.MarkWorldStale();
}

// Leaves child in neither a parent's list nor the roots, so the caller must link it again or
// finish destroying it. With no parent_, it is looked up among the roots, and nothing happens if
// it is not there.
void ObjectAccess::DetachLink(Transform& child) {
  if (child.parent_ != nullptr) {
    auto& list = child.parent_->children_;
    list.erase(std::remove(list.begin(), list.end(), &child), list.end());
    child.parent_ = nullptr;
  } else {
    auto& roots = World::Get().roots;
    roots.erase(std::remove(roots.begin(), roots.end(), child.owner_), roots.end());
  }
  child.MarkWorldStale();
}

}  // namespace engine::internal
