/*
 * Works on the engine's transform hierarchy: it builds matrices, moves nodes, looks up, creates
 * and copies children, and switches objects on and off. Operations that change a parent's children
 * first copy the child list, because indices shift while children are detached or destroyed.
 * Whether a new parent keeps a node's world pose or its local pose is decided by the flag given to
 * SetParent, and the functions here depend on that choice.
 */
#include "app/foundation/TransformUtil.h"

#include <typeinfo>

#include "platform/engine/gui/LayoutRebuilder.h"

namespace appweave::TransformUtil {
namespace {

// Shared by the position and rotation setters; the callable receives the node while it has no
// children, so only the node itself is affected.
template <class Move>
void MoveKeepChildren(const Ref<engine::Transform>& transform, Move move) {
  // The list must be filled before DetachChildren, since afterwards the node no longer knows its
  // children.
  std::vector<Ref<engine::Transform>> children;
  children.reserve(static_cast<std::size_t>(transform->childCount()));
  for (int i = 0; i < transform->childCount(); ++i) children.push_back(transform->GetChild(i));
  transform->DetachChildren();
  move(*transform);
  // Passing true keeps each child's world pose, so its local pose is recalculated against the
  // moved node. Attaching in list order restores the sibling order.
  for (const auto& child : children) child->SetParent(transform, true);
}

}  // namespace

engine::Matrix4x4 LocalTrsMatrix(const Ref<engine::Transform>& transform, bool unitScale) {
  return engine::Matrix4x4::TRS(transform->localPosition(), transform->localRotation(),
                                unitScale ? engine::Vector3::one : transform->localScale());
}

// Uses lossyScale, the engine's combined scale of the node and its ancestors. With unitScale the
// matrix carries position and rotation only, so distances pass through it unchanged.
engine::Matrix4x4 WorldTrsMatrix(const Ref<engine::Transform>& transform, bool unitScale) {
  return engine::Matrix4x4::TRS(transform->position(), transform->rotation(),
                                unitScale ? engine::Vector3::one : transform->lossyScale());
}

void SetPositionKeepChildren(const Ref<engine::Transform>& transform, engine::Vector3 position) {
  MoveKeepChildren(transform, [&](engine::Transform& t) { t.SetPosition(position); });
}

void SetRotationKeepChildren(const Ref<engine::Transform>& transform,
                             engine::Quaternion rotation) {
  MoveKeepChildren(transform, [&](engine::Transform& t) { t.SetRotation(rotation); });
}

std::vector<Ref<engine::Transform>> ChildrenOf(const Ref<engine::Component>& component) {
  const Ref<engine::Transform> t = component->transform();
  std::vector<Ref<engine::Transform>> out;
  out.reserve(static_cast<std::size_t>(t->childCount()));
  for (int i = 0; i < t->childCount(); ++i) out.push_back(t->GetChild(i));
  return out;
}

std::vector<Ref<engine::Transform>> Children(const Ref<engine::Transform>& transform) {
  if (!transform) throw ArgumentMissingError("Children: transform is missing");
  return ChildrenOf(transform);
}

Ref<engine::Transform> FindDescendant(const Ref<engine::Component>& component,
                                      std::string_view name) {
  // The search covers the component's own transform too, so a component whose object already bears
  // the name is itself the result.
  for (const auto& t : component->GetComponentsInChildren<engine::Transform>()) {
    if (t->name() == name) return t;
  }
  return Ref<engine::Transform>();
}

Ref<engine::RectTransform> GetRectTransform(const Ref<engine::Component>& component) {
  return component->GetComponent<engine::RectTransform>();
}

Ref<engine::Transform> CreateChild(const Ref<engine::Transform>& parent, const std::string& name,
                                   bool destroyExisting) {
  if (!parent) throw ArgumentMissingError("CreateChild: parent is missing");
  if (destroyExisting) {
    // Take the list first: destroying detaches children and shifts the indices.
    for (const auto& child : ChildrenOf(parent)) {
      // Immediate destruction means the old children are gone before the new one is attached, so
      // the two never stand side by side under the same name.
      if (child->name() == name) engine::Object::DestroyImmediate(child->gameObject());
    }
  }
  const Ref<engine::GameObject> go = engine::GameObject::Create(name);
  // Passing false keeps the local pose, so the fresh object's identity pose now counts relative to
  // the parent.
  go->transform()->SetParent(parent, false);
  return go->transform();
}

Ref<engine::Transform> InstantiateChild(const Ref<engine::Transform>& parent,
                                        const Ref<engine::Transform>& templ) {
  if (!parent) throw ArgumentMissingError("InstantiateChild: parent is missing");
  if (!templ) throw ArgumentMissingError("InstantiateChild: template is missing");
  const Ref<engine::GameObject> copy = engine::Object::Instantiate(templ->gameObject());
  const Ref<engine::Transform> t = copy->transform();
  t->SetParent(parent, false);
  // The pose is written after attaching, so the template's local values are measured from the new
  // parent. If that parent differs from the template's own, the copy can stand elsewhere in the
  // world.
  t->SetLocalRotation(templ->localRotation());
  t->SetLocalPosition(templ->localPosition());
  t->SetLocalScale(templ->localScale());
  return t;
}

void Show(const Ref<engine::Component>& component) { component->gameObject()->SetActive(true); }
void Hide(const Ref<engine::Component>& component) { component->gameObject()->SetActive(false); }
void SetActive(const Ref<engine::Component>& component, bool value) {
  component->gameObject()->SetActive(value);
}

// Reads the object's own switch and not its ancestors', so an object switched on beneath a hidden
// parent still counts as active.
bool IsActive(const Ref<engine::Component>& component) {
  if (!component) return false;
  return component->gameObject()->activeSelf();
}

void RebuildLayoutUpwards(const Ref<engine::Transform>& transform) {
  // Walking from child to parent lets each outer layout be computed from inner sizes that are
  // already up to date. A missing transform ends the loop before its first pass.
  for (Ref<engine::Transform> t = transform; t; t = t->parent()) {
    const Ref<engine::RectTransform> rect = t->GetComponent<engine::RectTransform>();
    // The typeid comparison accepts RectTransform itself and leaves out classes derived from it,
    // which a plain component lookup would let through.
    if (rect && typeid(*rect.get()) == typeid(engine::RectTransform)) {
      engine::LayoutRebuilder::ForceRebuildLayoutImmediate(rect);
    }
  }
}

}  // namespace appweave::TransformUtil
