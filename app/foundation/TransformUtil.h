// `TransformUtil`: transform matrices, relocating a node without dragging its children, child
// lists, descendant search by name, creating and copying child objects, and showing and hiding
// objects. Main thread only; keeps no state.
//
// A missing object is one that is absent or destroyed (engine::Ref tests both as false).
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/foundation/Errors.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/gui/RectTransform.h"
#include "platform/engine/math/Matrix4x4.h"

namespace appweave::TransformUtil {

using engine::Ref;

// TRS(localPosition, localRotation, unitScale ? one : localScale).
engine::Matrix4x4 LocalTrsMatrix(const Ref<engine::Transform>& transform, bool unitScale);
// TRS(position, rotation, unitScale ? one : lossyScale).
engine::Matrix4x4 WorldTrsMatrix(const Ref<engine::Transform>& transform, bool unitScale);
// Moves / turns the node in world space while every direct child keeps its world pose and its
// sibling place (children are detached, the node moved, the children re-attached in order).
void SetPositionKeepChildren(const Ref<engine::Transform>& transform, engine::Vector3 position);
void SetRotationKeepChildren(const Ref<engine::Transform>& transform, engine::Quaternion rotation);

// The direct children of the component's transform, in sibling order.
std::vector<Ref<engine::Transform>> ChildrenOf(const Ref<engine::Component>& component);
// The same for a transform; a missing transform throws ArgumentMissingError.
std::vector<Ref<engine::Transform>> Children(const Ref<engine::Transform>& transform);
// The first transform under the component (its own object included, active objects only, in
// hierarchy order) whose name equals name exactly; missing when none.
Ref<engine::Transform> FindDescendant(const Ref<engine::Component>& component,
                                      std::string_view name);
// All those transforms whose name is one of names (exact equality), in the same order.
template <class Names>
std::vector<Ref<engine::Transform>> FindDescendantsNamed(const Ref<engine::Component>& component,
                                                         const Names& names) {
  std::vector<Ref<engine::Transform>> out;
  for (const auto& t : component->GetComponentsInChildren<engine::Transform>()) {
    const std::string& n = t->name();
    if (std::find(std::begin(names), std::end(names), n) != std::end(names)) out.push_back(t);
  }
  return out;
}
// The component's RectTransform, or missing.
Ref<engine::RectTransform> GetRectTransform(const Ref<engine::Component>& component);

// A new child object called name with an identity local pose. With destroyExisting, the direct
// children of that name are destroyed at once first. A missing parent throws ArgumentMissingError.
Ref<engine::Transform> CreateChild(const Ref<engine::Transform>& parent, const std::string& name,
                                   bool destroyExisting);
// A copy of the template's whole object under parent with the template's local pose. A missing
// parent (tested first) or template throws ArgumentMissingError.
Ref<engine::Transform> InstantiateChild(const Ref<engine::Transform>& parent,
                                        const Ref<engine::Transform>& templ);
// InstantiateChild for a component template; the copy's object is named `name`, or exactly the
// template's name when none is given. Returns the copy's component of type T.
template <class T>
Ref<T> InstantiateChildAs(const Ref<engine::Transform>& parent, const Ref<T>& templ,
                          const std::optional<std::string>& name = std::nullopt) {
  if (!parent) throw ArgumentMissingError("InstantiateChildAs: parent is missing");
  if (!templ) throw ArgumentMissingError("InstantiateChildAs: template is missing");
  const Ref<engine::Transform> copy = InstantiateChild(parent, templ->transform());
  Ref<T> component = copy->GetComponent<T>();
  component->gameObject()->SetName(name ? *name : templ->name());
  return component;
}
// A copy of the template's object; its T is attached under parent (scene root when missing)
// keeping its world pose, then given the template's local pose (keepPose) or the identity pose.
template <class T>
Ref<T> SpawnCopy(const Ref<T>& templ, const Ref<engine::Component>& parent, bool keepPose) {
  const Ref<engine::Transform> source = templ->transform();
  const engine::Vector3 position = keepPose ? source->localPosition() : engine::Vector3::zero;
  const engine::Quaternion rotation =
      keepPose ? source->localRotation() : engine::Quaternion::identity;
  const engine::Vector3 scale = keepPose ? source->localScale() : engine::Vector3::one;
  const Ref<T> copy = engine::Object::Instantiate(templ);
  const Ref<engine::Transform> t = copy->transform();
  t->SetParent(parent ? parent->transform() : Ref<engine::Transform>(), true);
  t->SetLocalPosition(position);
  t->SetLocalRotation(rotation);
  t->SetLocalScale(scale);
  return copy;
}

// SetActive(true / false / value) on the component's object.
void Show(const Ref<engine::Component>& component);
void Hide(const Ref<engine::Component>& component);
void SetActive(const Ref<engine::Component>& component, bool value);
// The single forms for every element in order; missing elements are skipped.
template <class Seq>
void SetActiveAll(const Seq& components, bool value) {
  for (const auto& c : components) {
    if (c) c->gameObject()->SetActive(value);
  }
}
template <class Seq>
void ShowAll(const Seq& components) {
  SetActiveAll(components, true);
}
template <class Seq>
void HideAll(const Seq& components) {
  SetActiveAll(components, false);
}
// False for a missing component, else activeSelf of its object.
bool IsActive(const Ref<engine::Component>& component);
// From the transform up to the root: every transform whose object carries a RectTransform of
// exactly that type has its layout rebuilt at once, innermost first.
void RebuildLayoutUpwards(const Ref<engine::Transform>& transform);

}  // namespace appweave::TransformUtil
