#pragma once
// KeypointChainQuery: proposes rig nodes for a keypoint being assigned in the actor set-up views.
// From the rig's node tree and rest positions it finds, with geometric heuristics measured
// relative to the character's height, the node that most likely plays the keypoint's part and
// returns an ordered candidate list: the best first, then its neighbours along the relevant chain.
// Assigned keypoints serve as anchors, and nodes already assigned are never proposed.
//
// One object per query; pure computation on the caller's thread.

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "platform/engine/math/Vector3.h"

namespace appweave {

class KeypointChainQuery {
 public:
  // parents: one per node (-1 for a root, at least one); positions: one per node, y up, in one
  // frame; keypointNodes: keypoint -> node as assigned so far.
  static std::vector<int32_t> Build(int32_t keypoint, std::span<const int32_t> parents,
                                    std::span<const engine::Vector3> positions,
                                    const std::map<int32_t, int32_t>& keypointNodes);

 private:
  KeypointChainQuery(std::span<const int32_t> parents, std::span<const engine::Vector3> positions,
                     const std::map<int32_t, int32_t>& keypointNodes);

  int32_t KeypointNode(int32_t k) const;
  int32_t FirstMappedNode(int32_t k1, int32_t k2, int32_t k3) const;
  float SideX(bool sideA, int32_t n) const;
  bool IsCentral(int32_t n) const;
  float Distance(int32_t a, int32_t b) const;
  std::vector<int32_t> SelfAndAncestors(int32_t n) const;
  void SelfAndDescendants(int32_t n, std::vector<int32_t>& out) const;
  std::vector<int32_t> LeavesBelow(int32_t n) const;
  int32_t SubtreeHeight(int32_t n) const;
  int32_t CommonAncestor(int32_t a, int32_t b) const;
  std::vector<int32_t> PathDown(int32_t a, int32_t b) const;
  static std::vector<int32_t> OrderByChainDistance(const std::vector<int32_t>& list, int32_t n);
  std::vector<int32_t> LongChildren(int32_t n) const;
  float PathLength(const std::vector<int32_t>& path) const;

  int32_t ArmAnchor(bool sideA) const;
  int32_t ChestNode() const;
  int32_t LegAnchor(bool sideA) const;
  int32_t PelvisNode() const;
  int32_t HandNode(bool sideA) const;
  int32_t ArmTip(bool sideA) const;
  int32_t LegTip(bool sideA) const;
  int32_t WristNode(bool sideA) const;
  std::vector<int32_t> ArmChain(bool sideA) const;
  int32_t ShoulderNode(bool sideA) const;
  std::vector<int32_t> LegChain(bool sideA) const;
  int32_t AnkleNode(bool sideA) const;
  std::vector<int32_t> FingerBases(bool sideA) const;

  std::vector<int32_t> HeadCandidates() const;
  std::vector<int32_t> PelvisCandidates() const;
  std::vector<int32_t> FingerCandidates(bool sideA, int32_t finger) const;

  std::span<const int32_t> parents_;
  std::vector<std::vector<int32_t>> children_;
  std::vector<engine::Vector3> positions_;
  int32_t root_ = -1;
  float height_ = 0.0f;
  float minY_ = 0.0f;
  const std::map<int32_t, int32_t>& keypointNodes_;
};

}  // namespace appweave
