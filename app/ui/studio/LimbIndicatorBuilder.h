// `LimbIndicatorBuilder`: the bend indicator of one limb for the studio's guide preview: from the
// limb's chain (its entries from the first start entry to the first middle entry) it finds the
// bend bone a, the bone halfway along the sub-chain, the direction from there to a in a's own
// frame, and the sub-chain's length; from the hand's chain, the last two bones (b, c). Positions
// come from the guide record's world matrices. Pure; main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "app/avatar/seams/PoseKinematicsSeam.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

struct BendIndicator {
  std::int32_t a = -1;    // the bend bone (the sub-chain's kind-3 bone)
  std::int32_t b = -1;    // the hand chain's second-to-last bone (its only one), -1 without a chain
  std::int32_t c = -1;    // the hand chain's last bone, -1 without a chain
  std::int32_t mid = -1;  // the sub-chain's bone nearest half its length from its first bone
  engine::Vector3 fallbackDirection;  // unit mid -> a in a's frame; zero when they (nearly) coincide
  float length = 0.0f;                // from the sub-chain's first bone to a
};

namespace LimbIndicatorBuilder {

// The indicator of limb (its entry list) and hand (the matching finger or hand list). None when the
// limb has no start entry before a middle entry, or when a bone lies outside world.
std::optional<BendIndicator> Build(std::span<const engine::Matrix4x4> world, std::span<const JointMapEntry> limb,
                                   std::span<const JointMapEntry> hand);

}  // namespace LimbIndicatorBuilder

}  // namespace appweave
