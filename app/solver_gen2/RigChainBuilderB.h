// `RigChainBuilderB`: turns a bone-name match of the reference skeleton against a model's bones
// into the sixteen joint slots of a second-generation definition. It finds the model's pelvis and
// chest as the bones where the four limbs branch off, builds the trunk, head, arm, leg and finger
// chains from the model's own hierarchy (so its extra twist or spine bones take part) and places
// every chain bone on the reference chain by normalised arc length.
//
// Inputs: the reference skeleton (RigMappingAsset: bone names, reference positions, joint entries
// with their keypoint links), the model's rig component (bones, parents, world matrices) and the
// matched nodes (BoneHierarchyList: a reference bone counts as matched when a node bears its name;
// the first such node is taken). All operations are static. Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "app/avatar/BoneHierarchyList.h"
#include "app/avatar/RigJointLink.h"
#include "app/avatar/seams/PoseKinematicsSeam.h"
#include "app/solver_gen2/RigValidationIssueB.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class RestPoseSolver;
class RigMappingAsset;
class SkeletonDefinitionB;

class RigChainBuilderB {
 public:
  // Where a point lies on a reference polyline: between reference points segment and segment + 1,
  // at fraction of that segment.
  struct ArcPair {
    int32_t segment = 0;
    float fraction = 0.0f;
    friend bool operator==(const ArcPair&, const ArcPair&) = default;
  };

  RigChainBuilderB() = delete;

  // Fills the slots of definition from the match. Returns false, with one issue (code 0, no
  // subject) added and no slot touched, when no pelvis below a chest is found (a model without
  // legs, or whose arms branch off the legs' bone). A limb, head chain or finger joint that cannot
  // be found is skipped; links out of root-to-tip order are logged as errors and mapped from the
  // first one that fits. Throws IndexError for a matched transform the rig does not know.
  static bool BuildDefinition(const RigMappingAsset& asset, const RestPoseSolver& mapping,
                              const BoneHierarchyList& nodes, SkeletonDefinitionB& definition,
                              std::vector<RigValidationIssueB>& issues);

  // Appends one entry per chain transform (root end first): its bone id, the keypoint of the link
  // whose segment holds it and its fraction along that segment. The reference points are the
  // links' reference positions, the chain points the bones' world positions. A first entry naming
  // the bone of the list's last entry replaces that entry (two fits share their junction bone).
  static void MapLinksToChain(const RigMappingAsset& asset, std::span<const RigJointLink> links,
                              const RestPoseSolver& mapping,
                              std::span<const engine::Ref<engine::Transform>> chain,
                              std::vector<JointMapEntry>& entries, bool shortcut);

  // One pair per chain point. With shortcut and equal counts n: point i < n - 1 pairs with (i, 0),
  // the last with (n - 2, 1). Otherwise by normalised arc length: the first point lies on the first
  // reference joint, the last at the end of the last segment. Degenerate input never gives NaN:
  // a chain or reference of zero length (or fewer than two reference points) puts every point at
  // (0, 0), and a zero-length reference segment gives its points fraction 0.
  static std::vector<ArcPair> PairByArcLength(std::span<const engine::Vector3> chain,
                                              std::span<const engine::Vector3> reference, bool shortcut);
  // Divides every element by the sum of all; a list that sums to 0 is left as it is.
  static void NormalizeLengths(std::vector<float>& lengths);
  // 0, a0, a0 + a1, ...: one element longer than lengths.
  static std::vector<float> CumulativeLengths(std::span<const float> lengths);
};

}  // namespace appweave
