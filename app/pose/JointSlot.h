#pragma once
// JointSlot: one joint type's chain of rig nodes (its JointMapEntry records, root side first), the
// bone indices the rig binding resolved for them (one per entry, -1 when none matched) and the
// cached positions of the entries of kind ChainStart (2), ChainEnd (3) and EndPoint (4).
//
// SetEntries stores entries and marks the cached positions unknown (-1) without scanning;
// SetBoneIndices stores the indices and scans the kinds (the last entry of a kind wins). A new or
// cloned slot reports 0 for all three until then.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "app/avatar/seams/PoseKinematicsSeam.h"

namespace appweave {

class JointSlot : public IJointSlot {
 public:
  JointSlot() = default;

  std::span<const JointMapEntry> Entries() const override { return entries_; }
  std::span<const int32_t> BoneIndices() const override { return boneIndices_; }
  int32_t ChainStartIndex() const override { return chainStartIndex_; }
  int32_t ChainEndIndex() const override { return chainEndIndex_; }
  int32_t EndPointIndex() const override { return endPointIndex_; }
  std::shared_ptr<IJointSlot> Clone() const override;
  void SetEntries(std::vector<JointMapEntry> entries) override;
  void SetBoneIndices(std::span<const int32_t> indices) override;

  // Aliases used by the body solvers.
  void AssignEntries(std::vector<JointMapEntry> entries) { SetEntries(std::move(entries)); }
  int32_t Kind2Position() const { return chainStartIndex_; }
  int32_t Kind3Position() const { return chainEndIndex_; }
  int32_t Kind4Position() const { return endPointIndex_; }

 private:
  std::vector<JointMapEntry> entries_;
  std::vector<int32_t> boneIndices_;
  int32_t chainStartIndex_ = 0;
  int32_t chainEndIndex_ = 0;
  int32_t endPointIndex_ = 0;
};

}  // namespace appweave
