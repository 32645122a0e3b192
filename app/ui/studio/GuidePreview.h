// `GuidePreview`: what the studio's guide preview derives from the user's joint set-up and the
// set-up's local matrices: the nodes' world matrices; the trunk chain pass from the trunk's first
// node up the hierarchy to the end chain's last node, split at the trunk's last node and turned
// across the body by the two upper limbs' start bones; per root limb (joint types 1 and 2) its
// segment and midpoint bone and the sum of their lengths; per upper limb (joint types 4 and 5) its
// bend indicator with its hand chain (joint types 9 and 14). A limb is valid when it has a start
// entry (kind 2) before its first middle entry (kind 3). A broken hierarchy or set-up leaves the
// parts it breaks empty (with a warning), never reads out of range. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "app/ik/IkStageKinematics.h"
#include "app/ui/studio/DiagramLayout.h"
#include "app/ui/studio/LimbIndicatorBuilder.h"
#include "platform/engine/math/Matrix4x4.h"

namespace appweave {

struct GuidePreview {
  static constexpr std::int32_t kFirstKind = 2;   // a limb's start entry
  static constexpr std::int32_t kSecondKind = 3;  // its middle entry
  static constexpr std::int32_t kEndKind = 4;     // its end entry

  std::vector<engine::Matrix4x4> world;
  bool worldValid = false;
  // The user's trunk chain passes for the main view (A) and the preview view (B); null when the
  // trunk or the upper limbs are not set up.
  std::shared_ptr<ChainPassShape> userChainA;
  std::shared_ptr<ChainPassShape> userChainB;
  // Per root limb: (middle bone, end bone or the middle bone again), the midpoint bone, and the sum
  // of both limbs' start-to-middle distances.
  std::vector<std::pair<std::int32_t, std::int32_t>> pairSegments;
  std::vector<std::int32_t> pairMidpoints;
  float pairLengthSum = 0.0f;
  std::vector<BendIndicator> limbTuples;

  // Derives everything from one parent per node, one local matrix per node and the chains.
  static GuidePreview Build(std::span<const std::int32_t> parents, std::span<const engine::Matrix4x4> locals,
                            const DiagramChains& chains);
  static bool IsLimbValid(std::span<const engine::Matrix4x4> world, std::span<const JointMapEntry> limb);
};

}  // namespace appweave
