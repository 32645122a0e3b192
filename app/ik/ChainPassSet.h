// `ChainPassSet`: builds and re-poses body chains (ChainPassData) and draws body volumes as
// polylines.
//
// Build takes the rig's trunk-and-head joints in rest pose, keeps the first, the split and the last
// joint and every other joint far enough (15 % of its part's length) from its neighbours, and sets
// each kept point's rest frame to the body's facing frame (forward = side x up, up = world y).
// ApplyRotations then turns every point's frame and tangent with its joint. Joints are positions in
// one common space (normally model space) with their world rotations.
//
// Callers: the first generation's chain stage (one chain per skeleton, re-posed every frame) and
// the studio view. Build allocates; ApplyRotations does not. Main thread, or one thread per chain.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "app/ik/ChainPassData.h"
#include "app/ik/TorsoHeadVolume.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class ChainPassSet {
 public:
  ChainPassSet() = delete;

  // Points kept closer than this fraction of their part's length to the last kept joint or the
  // part's anchor are dropped.
  static constexpr float kSelectionFraction = 0.15f;

  // A chain from joints (at least two) and their rest rotations (at least as many); splitIndex is the
  // joint where the chain parameter reaches 1; sideVector points across the body (the facing axis
  // is side x up). Throws IndexError for a split outside the joints, fewer than two joints or too
  // few rotations. A part of zero length gets parameters 0 (before the split) or 1 (after it).
  static ChainPassData Build(std::span<const engine::Vector3> joints, std::span<const engine::Quaternion> jointRotations,
                             int32_t splitIndex, engine::Vector3 sideVector);
  // Re-poses chain from the current joint positions and rotations (the lists Build took). Throws
  // IndexError, changing nothing, when a point's joint lies outside either list.
  static void ApplyRotations(ChainPassData& chain, std::span<const engine::Vector3> joints,
                             std::span<const engine::Quaternion> jointRotations);
  // Appends the volume's outline to polylines (not cleared): each torso ring closed by repeating its
  // first point, then six latitude rings and four meridians of the head (33 points each).
  static void BuildSegments(const TorsoHeadVolume& volume, std::vector<std::vector<engine::Vector3>>& polylines);
  // The same outline in place of what polylines held: the lists are refilled, keeping their
  // capacity, so a warm list allocates nothing.
  static void RebuildSegments(const TorsoHeadVolume& volume, std::vector<std::vector<engine::Vector3>>& polylines);
};

}  // namespace appweave
