/*
 * Walks transform trees and builds bare copies of recorded bones. Record, FindLastByName and
 * Subtree share one loop: pop a transform, handle it, push its children last to first.
 * ActiveTransforms filters Subtree's result, and FindByNameOrLog wraps FindLastByName. BareCopy
 * takes a parent list of the shape Record returns and relies on its order, in which a parent comes
 * before its children. The stacks hold plain pointers, so the tree must not change during a walk.
 */
#include "app/avatar/TransformTreeWalk.h"

#include <string>
#include <utility>

#include "app/foundation/TransformUtil.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/core/GameObject.h"

namespace appweave::TransformTreeWalk {

std::unordered_set<const engine::Transform*> LiveSet(std::span<const engine::Ref<engine::Transform>> filter) {
  std::unordered_set<const engine::Transform*> live;
  live.reserve(filter.size());
  for (const auto& t : filter) {
    // Empty Refs are left out, so the set can be smaller than filter; its plain pointers keep
    // nothing alive.
    if (t) live.insert(t.get());
  }
  return live;
}

RecordedBones Record(engine::Transform& top, const std::unordered_set<const engine::Transform*>* filter) {
  RecordedBones out;
  // (transform, nearest recorded ancestor); children pushed in reverse so child 0 pops first.
  std::vector<std::pair<engine::Transform*, int32_t>> stack{{&top, -1}};
  while (!stack.empty()) {
    const auto [t, parent] = stack.back();
    stack.pop_back();
    // A skipped transform passes its own recorded ancestor on. For a chain A, B, C with a filter
    // of A and C, A is recorded at 0 with parent -1, B hands down 0, and C is recorded at 1 with
    // parent 0.
    int32_t parentForChildren = parent;
    if (filter == nullptr || filter->contains(t)) {
      parentForChildren = static_cast<int32_t>(out.transforms.size());
      out.transforms.push_back(t);
      out.parents.push_back(parent);
    }
    const auto& children = t->childPointers();
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.emplace_back(*it, parentForChildren);
  }
  return out;
}

// A match does not end the walk, since a later sibling branch may still replace it; only a
// matching top ends it at once.
engine::Transform* FindLastByName(engine::Transform& top, std::string_view name) {
  engine::Transform* found = nullptr;
  std::vector<engine::Transform*> stack{&top};
  while (!stack.empty()) {
    engine::Transform* t = stack.back();
    stack.pop_back();
    if (t->name() == name) {
      found = t;
      continue;  // its own descendants are not searched
    }
    const auto& children = t->childPointers();
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
  }
  return found;
}

std::vector<engine::Ref<engine::Transform>> ActiveTransforms(engine::Transform& top) {
  std::vector<engine::Ref<engine::Transform>> out;
  // Subtree returns a fresh list, so its Refs can be moved out.
  for (auto& t : Subtree(top)) {
    if (t->gameObject()->activeInHierarchy()) out.push_back(std::move(t));
  }
  return out;
}

std::vector<engine::Ref<engine::Transform>> Subtree(engine::Transform& top) {
  std::vector<engine::Ref<engine::Transform>> out;
  std::vector<engine::Transform*> stack{&top};
  while (!stack.empty()) {
    engine::Transform* t = stack.back();
    stack.pop_back();
    out.push_back(RefOf(t));
    const auto& children = t->childPointers();
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
  }
  return out;
}

std::vector<engine::Ref<engine::Transform>> BareCopy(std::string_view copyRootName,
                                                     std::span<const engine::Ref<engine::Transform>> bones,
                                                     std::span<const int32_t> parents) {
  const engine::Ref<engine::Transform> copyRoot = engine::GameObject::Create(std::string(copyRootName))->transform();
  std::vector<engine::Ref<engine::Transform>> made;
  made.reserve(bones.size());
  for (size_t i = 0; i < bones.size(); ++i) {
    const engine::Ref<engine::Transform> t = engine::GameObject::Create(bones[i]->name())->transform();
    engine::Ref<engine::Transform> parent = copyRoot;
    if (parents[i] >= 0) {
      // The parent is looked up by name among the objects made so far, so it must come earlier in
      // bones. With repeated names this can be another object than made[parents[i]].
      parent = TransformUtil::FindDescendant(copyRoot, bones[static_cast<size_t>(parents[i])]->name());
    }
    t->SetParent(parent, false);
    // Set after SetParent, which with false keeps local values and so lets the new parent shift
    // the world pose.
    t->SetPositionAndRotation(bones[i]->position(), bones[i]->rotation());
    made.push_back(t);
  }
  return made;
}

engine::Ref<engine::Transform> RefOf(engine::Transform* transform) {
  if (transform == nullptr) return {};
  return transform->transform();
}

engine::Ref<engine::Transform> FindByNameOrLog(engine::Transform& top, std::string_view name) {
  engine::Transform* found = FindLastByName(top, name);
  if (found == nullptr) {
    engine::Debug::Log("Skeleton bone \"" + std::string(name) + "\" was not found under the rig");
    return {};
  }
  return RefOf(found);
}

}  // namespace appweave::TransformTreeWalk
