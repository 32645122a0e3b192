#pragma once
// JointSetupBuilder: turns an avatar's rig (node tree, names and rest matrices) and the user's
// assignment of keypoints to nodes into the sixteen joint chains of an actor definition. For each
// joint type it finds the nodes that form the chain, pairs each node with a point on the joint type's
// reference keypoint polyline (the mapping asset's links), writes the entries into the definition's
// slots, and reports every problem as a message instead of failing. Where a finger chain branches
// it records the branch so the user can pick a child; the picks come back in a JointChoiceTable.
//
// Runs on the main thread (it reads the mapping asset). The definition passed in is overwritten
// (callers pass a copy).

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/pose/JointSetupResult.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class RigMappingAsset;
class RigJointLink;

class JointSetupBuilder {
 public:
  // keypointNodes: (keypoint, node) pairs in input order (a later pair of a keypoint wins; a node
  // outside the rig gives a message). choices may be null.
  static JointSetupResult Build(IJointDefinitionView& definition, std::span<const int32_t> parents,
                                std::span<const std::pair<int32_t, int32_t>> keypointNodes,
                                const JointChoiceTable* choices);

  // Tree operations over a parent list (-1 for a root).
  static bool IsAncestor(std::span<const int32_t> parents, int32_t a, int32_t b);
  // Nodes from a down to b (a only when includeA); empty optional when b is not below a.
  static std::optional<std::vector<int32_t>> PathBetween(std::span<const int32_t> parents, int32_t a, int32_t b,
                                                         bool includeA);
  static int32_t CommonAncestor(std::span<const int32_t> parents, int32_t a, int32_t b);
  // "a", "a and b", "a, b and c".
  static std::string JoinNames(const std::vector<std::string>& names);

 private:
  JointSetupBuilder(IJointDefinitionView& definition, std::span<const int32_t> parents,
                    const JointChoiceTable* choices);

  std::string NodeName(int32_t node) const;
  int32_t KeypointNode(int32_t keypoint) const;
  const std::vector<RigJointLink>& GetLinks(int32_t type) const;
  std::vector<JointMapEntry> MatchChainToLinks(const std::vector<int32_t>& path, std::span<const RigJointLink> links,
                                               bool sameCount, bool pinAtEnd) const;
  void BuildTrunk();
  void BuildHead();
  void BuildLimb(int32_t type);
  void LimbHint(int32_t type);
  void ValidateBody();
  void BuildFinger(int32_t finger, int32_t arm);
  void WriteSlots();

  IJointDefinitionView& definition_;
  std::span<const int32_t> parents_;
  std::vector<engine::Vector3> nodePositions_;
  JointSetupResult result_;
  std::map<int32_t, int32_t> keypointNodes_;
  std::map<int32_t, std::vector<JointMapEntry>> chains_;
  std::set<int32_t> trunkNodes_;
  std::vector<std::vector<int32_t>> children_;
  std::set<int32_t> claimedNodes_;
  std::vector<std::string> nodeNames_;
  int32_t trunkEnd_ = -1;
  int32_t rootNode_ = -1;
  const JointChoiceTable* choices_;
  const RigMappingAsset& asset_;
};

}  // namespace appweave
