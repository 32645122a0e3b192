/*
 * Derives the guide preview from a node hierarchy and the joint chains. Build computes the world
 * matrices first, since everything after them reads positions from there, and stops if that fails.
 * Two valid upper limbs then open the way to the trunk passes and the bend tuples, and two valid
 * root limbs, independently, to the segments and midpoints. A part whose inputs are not valid
 * keeps its empty default.
 */
#include "app/ui/studio/GuidePreview.h"

#include "app/ik/ChainPassSet.h"
#include "app/ui/studio/NodeHierarchy.h"
#include "platform/engine/base/Debug.h"

namespace appweave {
namespace {

constexpr std::int32_t kTrunkType = 3;
constexpr std::int32_t kEndType = 6;
constexpr std::int32_t kUpperTypes[2] = {4, 5};
// Goes side by side with kUpperTypes: limb type 4 takes hand type 9, and 5 takes 14.
constexpr std::int32_t kUpperHandTypes[2] = {9, 14};
constexpr std::int32_t kRootTypes[2] = {1, 2};
constexpr const char* kTrunkBroken = "Studio: the trunk chain's end node is not on its path; the guide preview has no trunk";

// An absent type reads like an empty chain, so callers need only one test. The span does not own
// the entries.
std::span<const JointMapEntry> ChainOf(const DiagramChains& chains, std::int32_t type) {
  const auto found = chains.find(type);
  if (found == chains.end()) return {};
  return found->second;
}

const JointMapEntry* FirstOfKind(std::span<const JointMapEntry> chain, std::int32_t kind) {
  for (const JointMapEntry& e : chain) {
    if (e.kind == kind) return &e;
  }
  return nullptr;
}

// There is no range check: node must be an index into g.world.
engine::Vector3 At(const GuidePreview& g, std::int32_t node) { return g.world[static_cast<std::size_t>(node)].GetPosition(); }

// The trunk chain passes (step a to d of the guide preview), or nothing when it cannot be built.
void BuildTrunk(GuidePreview& g, std::span<const std::int32_t> parents, const DiagramChains& chains) {
  const auto trunk = ChainOf(chains, kTrunkType);
  const auto end = ChainOf(chains, kEndType);
  // A trunk that starts and ends at the same node, as one with a single entry does, has no lower
  // part to build.
  if (trunk.empty() || end.empty() || trunk.front().nodeIndex == trunk.back().nodeIndex) return;
  std::vector<std::int32_t> path;
  if (!NodeHierarchy::PathFromAncestor(parents, end.back().nodeIndex, trunk.front().nodeIndex, path)) return;
  std::vector<engine::Vector3> positions;
  std::vector<engine::Quaternion> rotations;
  std::int32_t anchor = -1;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const engine::Matrix4x4& m = g.world[static_cast<std::size_t>(path[i])];
    positions.push_back(m.GetPosition());
    rotations.push_back(m.rotation());
    if (path[i] == trunk.back().nodeIndex) anchor = static_cast<std::int32_t>(i);
  }
  if (anchor < 0) {
    engine::Debug::LogWarning(kTrunkBroken);
    return;
  }
  // Both parts of the chain must have a length.
  double below = 0.0;
  double above = 0.0;
  // Each step counts to the part its end point lies in. With points at heights 0, 1 and 3 and
  // anchor 1, below is 1 and above is 2.
  for (std::size_t i = 1; i < positions.size(); ++i) {
    (static_cast<std::int32_t>(i) <= anchor ? below : above) += engine::Vector3::Distance(positions[i - 1], positions[i]);
  }
  if (!(below > 0.0) || !(above > 0.0)) return;
  const JointMapEntry* left = FirstOfKind(ChainOf(chains, kUpperTypes[0]), GuidePreview::kFirstKind);
  const JointMapEntry* right = FirstOfKind(ChainOf(chains, kUpperTypes[1]), GuidePreview::kFirstKind);
  // Neither pointer is tested for null: Build calls this only once both upper limbs are valid, and
  // a valid limb has a start entry.
  const engine::Vector3 across = At(g, right->nodeIndex) - At(g, left->nodeIndex);
  g.userChainA = std::make_shared<ChainPassShape>(ChainPassSet::Build(positions, rotations, anchor, across));
  // A second object from the same input, so that the two views do not share one shape.
  g.userChainB = std::make_shared<ChainPassShape>(ChainPassSet::Build(positions, rotations, anchor, across));
}

}  // namespace

bool GuidePreview::IsLimbValid(std::span<const engine::Matrix4x4> world, std::span<const JointMapEntry> limb) {
  return LimbIndicatorBuilder::Build(world, limb, {}).has_value();
}

GuidePreview GuidePreview::Build(std::span<const std::int32_t> parents, std::span<const engine::Matrix4x4> locals,
                                 const DiagramChains& chains) {
  GuidePreview g;
  std::vector<std::int32_t> scratch;
  g.worldValid = NodeHierarchy::WorldMatrices(parents, locals, g.world, scratch);
  if (!g.worldValid) {
    // Whatever was computed before the failure is dropped, so world is empty whenever worldValid
    // is false.
    g.world.clear();
    return g;
  }
  const bool pairValid =
      IsLimbValid(g.world, ChainOf(chains, kUpperTypes[0])) && IsLimbValid(g.world, ChainOf(chains, kUpperTypes[1]));
  if (pairValid) BuildTrunk(g, parents, chains);

  // Both limbs are required, so the pair lists hold two entries or none.
  if (IsLimbValid(g.world, ChainOf(chains, kRootTypes[0])) && IsLimbValid(g.world, ChainOf(chains, kRootTypes[1]))) {
    double sum = 0.0;
    for (const std::int32_t type : kRootTypes) {
      const auto limb = ChainOf(chains, type);
      const JointMapEntry* start = FirstOfKind(limb, kFirstKind);
      const JointMapEntry* middle = FirstOfKind(limb, kSecondKind);
      const JointMapEntry* last = FirstOfKind(limb, kEndKind);
      // Without an end entry the middle bone is repeated, which gives a segment of no length.
      g.pairSegments.emplace_back(middle->nodeIndex, last != nullptr ? last->nodeIndex : middle->nodeIndex);
      sum += engine::Vector3::Distance(At(g, start->nodeIndex), At(g, middle->nodeIndex));
      // The result is dereferenced untested because IsLimbValid made the same call with the same
      // arguments above.
      g.pairMidpoints.push_back(LimbIndicatorBuilder::Build(g.world, limb, {})->mid);
    }
    g.pairLengthSum = static_cast<float>(sum);
  }

  if (pairValid) {
    for (int side = 0; side < 2; ++side) {
      // The validity test ran without a hand chain, so the result with one is tested again. An
      // index into limbTuples therefore need not equal the side.
      if (auto tuple = LimbIndicatorBuilder::Build(g.world, ChainOf(chains, kUpperTypes[side]),
                                                   ChainOf(chains, kUpperHandTypes[side]))) {
        g.limbTuples.push_back(*tuple);
      }
    }
  }
  return g;
}

}  // namespace appweave
