// One skeleton of a glove update: the plugin's skeleton id and its nodes (null when the plugin
// sent none).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/glove/GloveSkeletonNode.h"

namespace glove {

struct GloveSkeleton {
  std::uint32_t Id = 0;
  std::optional<std::vector<GloveSkeletonNode>> Nodes;
  bool operator==(const GloveSkeleton&) const = default;
};

}  // namespace glove
