// `TransformTreeWalk`: the pre-order walks over a transform tree that the skeleton components
// share: recording bones (optionally through a filter), finding a transform by name and listing
// the active transforms. Walks use an explicit stack, so a deep tree read from a user's file
// cannot exhaust the call stack. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"

namespace appweave::TransformTreeWalk {

// The bones a walk recorded, in pre-order, with the index of each one's nearest recorded
// ancestor (-1 for none).
struct RecordedBones {
  std::vector<engine::Transform*> transforms;
  std::vector<int32_t> parents;
};

// Live members of filter, for membership tests.
std::unordered_set<const engine::Transform*> LiveSet(std::span<const engine::Ref<engine::Transform>> filter);

// Pre-order from top (children in child order). With a filter, a transform outside it is not
// recorded and its children take its nearest recorded ancestor as parent.
RecordedBones Record(engine::Transform& top, const std::unordered_set<const engine::Transform*>* filter);

// Pre-order from top; a match's own descendants are not searched and a later match in pre-order
// replaces an earlier one. Null when nothing matches.
engine::Transform* FindLastByName(engine::Transform& top, std::string_view name);

// top and every descendant whose object is active in the hierarchy, pre-order.
std::vector<engine::Ref<engine::Transform>> ActiveTransforms(engine::Transform& top);

// top, then all its descendants in pre-order.
std::vector<engine::Ref<engine::Transform>> Subtree(engine::Transform& top);

// Appended to a skeleton component's name for the root object of its bare copy.
inline constexpr std::string_view kCopySuffix = " (skeleton copy)";

// A bare copy of a recorded bone list: a new root object called copyRootName, and one new object
// per bone, named after it, at the bone's world position and rotation. A bone without a parent
// goes under the copy root; any other goes under the first active transform below the copy root
// (itself included) named like its parent bone, or at the scene root when there is none.
// Returns the object made for each bone, in bone order.
std::vector<engine::Ref<engine::Transform>> BareCopy(std::string_view copyRootName,
                                                     std::span<const engine::Ref<engine::Transform>> bones,
                                                     std::span<const int32_t> parents);

// A Ref to a transform of the tree (its component Ref).
engine::Ref<engine::Transform> RefOf(engine::Transform* transform);

// The name lookup of the skeleton components: FindLastByName from top, logging an information
// message and returning none when nothing matches.
engine::Ref<engine::Transform> FindByNameOrLog(engine::Transform& top, std::string_view name);

}  // namespace appweave::TransformTreeWalk
