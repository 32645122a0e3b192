// The plugin's skeleton binding: the id of the bound skeleton and the character's transforms that
// its nodes pose, keyed by node id. ApplySkeletonNodes poses them from a node list.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/glove/GloveSkeletonNode.h"

namespace glove {

struct GloveSkeletonBinding {
  std::uint32_t SkeletonId = 0;
  std::map<std::uint32_t, engine::Ref<engine::Transform>> NodeTransforms;
  // Stamp of the last nodes applied.
  std::optional<std::uint64_t> LastStamp;
};

// Poses the binding's transforms from nodes when id is the bound skeleton's: each node whose id
// has a transform sets its world position and rotation (a zero rotation is skipped). Nodes of
// another skeleton and a null list change nothing. Main thread.
void ApplySkeletonNodes(GloveSkeletonBinding& binding, std::uint32_t id,
                        const std::optional<std::vector<GloveSkeletonNode>>& nodes,
                        std::optional<std::uint64_t> stamp);

}  // namespace glove
