// The hand-bone lists the plugin bridges derive their rotations from, and the look rotation of
// one bone frame, shared by the live-studio and glove bridges.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "app/avatar/SkeletonDefinition.h"

namespace appweave::HandBoneAxes {

// Whether bone belongs to the left hand's set (the hand and its 15 finger bones).
inline bool IsLeftHandBone(std::int32_t bone) {
  const auto& left = SkeletonDefinition::LeftHandWithFingers;
  return std::find(left.begin(), left.end(), bone) != left.end();
}

// Position of bone in the combined hand-bone list; none for another bone.
inline std::optional<std::size_t> HandListIndex(std::int32_t bone) {
  const auto& list = SkeletonDefinition::HandsWithFingers;
  const auto found = std::find(list.begin(), list.end(), bone);
  if (found == list.end()) return std::nullopt;
  return static_cast<std::size_t>(found - list.begin());
}

}  // namespace appweave::HandBoneAxes
