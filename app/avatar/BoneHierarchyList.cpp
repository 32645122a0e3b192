/*
 * Appends nodes and finds a rig bone index by linear search.
 */
#include "app/avatar/BoneHierarchyList.h"

#include <utility>

namespace appweave {

void BoneHierarchyList::AddNode(std::string name, int32_t index,
                                engine::Ref<engine::Transform> transform, int32_t sourceIndex) {
  Nodes.push_back({std::move(name), index, sourceIndex, std::move(transform)});
}

int32_t BoneHierarchyList::SourceIndexOf(int32_t index) const {
  // When several nodes share an Index, the earliest added one decides, even if its SourceIndex is
  // -1.
  for (const BoneHierarchyNode& node : Nodes) {
    if (node.Index == index) return node.SourceIndex;
  }
  return -1;
}

}  // namespace appweave
