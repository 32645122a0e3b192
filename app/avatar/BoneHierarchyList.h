// `BoneHierarchyList` and `BoneHierarchyNode`: the reference skeleton's bones tied to the rig
// bones that matched them. A node holds the reference bone's name, its position in the caller's
// reference list, the rig bone index of the matched transform (-1 for none) and the transform.
// Filled by its creator after a match; main thread only (it holds engine references).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"

namespace appweave {

struct BoneHierarchyNode {
  std::string Name;
  int32_t Index = 0;
  int32_t SourceIndex = -1;
  engine::Ref<engine::Transform> BoneTransform;

  // A node with the same four values; the transform is shared, not copied.
  BoneHierarchyNode Clone() const { return *this; }
};

class BoneHierarchyList {
 public:
  // Appends a node with these values.
  void AddNode(std::string name, int32_t index, engine::Ref<engine::Transform> transform,
               int32_t sourceIndex);
  // SourceIndex of the first node whose Index equals index; -1 when no node has it.
  int32_t SourceIndexOf(int32_t index) const;
  // A new list holding a copy of every node, in order.
  BoneHierarchyList Clone() const { return *this; }

  std::vector<BoneHierarchyNode> Nodes;
};

}  // namespace appweave
