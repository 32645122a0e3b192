/*
 * Numbers a character's bones by walking its hierarchy and passes the resulting lists to a
 * skeleton drawer. Refresh runs each late update and compares the targets with the key of the last
 * build; Rebuild runs only on a difference and leaves its verdict in valid_. The lists are shared
 * with the drawer through pointers, so an unchanged frame copies no list, and the drawer gets
 * either the full set of inputs or none.
 */
#include "app/viewport/render/BoneOverlay.h"

#include <utility>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/Renderer.h"

namespace appweave {

namespace {

// Pre-order walk from root: the transforms, and each one's parent position in the walk (-1).
void Walk(const engine::Ref<engine::Transform>& root, std::vector<engine::Ref<engine::Transform>>& bones,
          std::vector<std::int32_t>& parents) {
  std::vector<std::pair<engine::Ref<engine::Transform>, std::int32_t>> stack{{root, -1}};
  while (!stack.empty()) {
    // Moved out before the pop, which destroys the stack's element.
    auto [node, parent] = std::move(stack.back());
    stack.pop_back();
    // The node's position is fixed before its children are pushed, since they record it as their
    // parent.
    const auto self = static_cast<std::int32_t>(bones.size());
    // Pushed last first, so the first child is walked first.
    for (int k = node->childCount(); k-- > 0;) stack.emplace_back(node->GetChild(k), self);
    bones.push_back(std::move(node));
    parents.push_back(parent);
  }
}

}  // namespace

void BoneOverlay::Start() {
  if (!Drawer) Drawer = gameObject()->GetComponent<SilhouetteSkeletonDrawer>();
}

void BoneOverlay::Rebuild() {
  // Cleared first, so that the early return below leaves the rig marked as unusable.
  valid_ = false;
  std::vector<engine::Ref<engine::Transform>> bones;
  std::vector<std::int32_t> walkParents;
  Walk(FirstBone, bones, walkParents);
  if (bones.size() < 2 || bones[1] != SecondBone) return;
  // Fresh vectors for each build, so lists already handed to the drawer are never altered under
  // it.
  auto drawn = std::make_shared<std::vector<engine::Ref<engine::Transform>>>();
  auto parents = std::make_shared<std::vector<std::int32_t>>();
  auto small = std::make_shared<std::vector<std::int32_t>>();
  const auto add = [&](std::int32_t id, bool isSmall) {
    // Ids outside the walk are skipped. The small list holds positions in the drawn list, not bone
    // ids: with 6 bones, first ids {0, 1, 2} and second ids {5}, bone 5 is drawn entry 3 and the
    // small list is {3}. Parents stay walk positions.
    if (id < 0 || static_cast<size_t>(id) >= bones.size()) return;
    if (isSmall) small->push_back(static_cast<std::int32_t>(drawn->size()));
    drawn->push_back(bones[static_cast<size_t>(id)]);
    parents->push_back(walkParents[static_cast<size_t>(id)]);
  };
  for (const std::int32_t id : FirstIds) add(id, false);
  for (const std::int32_t id : SecondIds) add(id, true);
  renderers_ = std::make_shared<std::vector<engine::Ref<engine::Renderer>>>(
      Target->GetComponentsInChildren<engine::Renderer>());
  bones_ = std::make_shared<std::vector<engine::Ref<engine::Transform>>>(std::move(bones));
  parents_ = std::move(parents);
  drawn_ = std::move(drawn);
  small_ = std::move(small);
  valid_ = true;
}

void BoneOverlay::Refresh() {
  if (!Drawer) return;
  const bool complete = Camera && Target && FirstBone && SecondBone;
  // Compared in place: the targets are set again every tick with the same values.
  const bool same = haveKey_ && built_.target == Target.get() && built_.first == FirstBone.get() &&
                    built_.second == SecondBone.get() && built_.firstIds == FirstIds && built_.secondIds == SecondIds;
  if (complete && !same) {
    // Recorded before the build, so a rig that fails the walk is not walked again until a target
    // changes. The key also survives a missing target, and the same targets coming back reuse the
    // lists.
    built_ = {Target.get(), FirstBone.get(), SecondBone.get(), FirstIds, SecondIds};
    haveKey_ = true;
    Rebuild();
  }
  const bool ready = complete && valid_;
  Drawer->Camera = ready ? Camera : engine::Ref<engine::Camera>();
  Drawer->Renderers = ready ? renderers_ : nullptr;
  Drawer->BoneTransforms = ready ? bones_ : nullptr;
  Drawer->ParentIndices = ready ? parents_ : nullptr;
  Drawer->Transforms = ready ? drawn_ : nullptr;
  Drawer->SmallIndices = ready ? small_ : nullptr;
}

}  // namespace appweave
