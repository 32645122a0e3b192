// `LimbStateB`: the user's rest-relative offsets and switches of the second-generation limb
// solver: the trunk root and each spine bone, the four limb targets (slot order: legs 1, 2, arms
// 4, 5), the two clavicles, the head and the two upper legs, the re-fit tolerance and two switches.
// Its parts have exactly the shape of the solver data's limb-state record, so they are those part
// types under this solver's names:
//   TrunkOffsetsB    BaseOffset = RootOffset, BoneOffsets = SpineOffsets, EndOffset = TrunkTargetOffset
//   LimbEndOffsetB   TargetPosition = PositionOffset, PivotPosition = PivotOffset,
//                    TargetRotation = EndEuler, PivotRotation = PivotEuler (degrees)
//   ClavicleOffsetB  Position / Rotation in the rest pose's world axes (AxisOffset, AxisEuler),
//                    LocalPosition / LocalRotation in the bone's rest axes (LocalOffset, LocalEuler)
//   HeadOffsetB      FollowWeight = Follow, Position = Offset, Rotation = Euler
//   UpperLegOffsetB  Position = LocalOffset, Rotation = LocalEuler
// All offsets are zero by default, so a default state changes nothing.
//
// The array getters repair an array that is missing, of another length or holds a missing record
// (an error in the log, fresh zero records), so every slot and index access stays in range. Main
// thread.
#pragma once

#include <memory>
#include <vector>

#include "app/pose/SolverDataLimbState.h"
#include "app/pose/VectorPair.h"

namespace appweave {

using TrunkOffsetsB = SolverDataC2TrunkOffsets;
using LimbEndOffsetB = SolverDataC2LimbTargetOffset;
using ClavicleOffsetB = SolverDataC2ArmParentOffset;
using HeadOffsetB = SolverDataC2HeadOffset;
using UpperLegOffsetB = SolverDataC2LegStartOffset;

class LimbStateB {
 public:
  static constexpr std::size_t kLimbEnds = 4;
  static constexpr std::size_t kClavicles = 2;
  static constexpr std::size_t kUpperLegs = 2;

  LimbStateB();

  // Copies source's values into this state's records over the shorter of each pair of arrays (a
  // short or missing source array, or a missing record, leaves the rest as it is); the spine
  // offsets are taken by reference, so the solver data's array stays shared. A missing trunk or
  // head part of source keeps this state's (the solver data is repaired before it gets here).
  void CopyFrom(const SolverDataC2LimbState& source);

  const std::shared_ptr<TrunkOffsetsB>& Trunk() const { return trunk_; }
  const std::shared_ptr<HeadOffsetB>& Head() const { return head_; }
  // The arrays, repaired first (see the class comment).
  const std::vector<std::shared_ptr<LimbEndOffsetB>>& LimbEnds();
  const std::vector<std::shared_ptr<ClavicleOffsetB>>& Clavicles();
  const std::vector<std::shared_ptr<UpperLegOffsetB>>& UpperLegs();
  // The spine offsets (never null; empty when the data has none).
  const std::vector<VectorPairB>& SpineOffsets() const;

  float Tolerance = 0.001f;  // model units: the re-fit's tolerance and arm-end drift distance
  bool UpperBodyRefit = false;
  bool Bypass = false;  // skips the offset pre-step and the trunk solve

  // The raw arrays, for tests that break them.
  PartArray<LimbEndOffsetB>& LimbEndsField() { return limbEnds_; }
  PartArray<ClavicleOffsetB>& ClaviclesField() { return clavicles_; }
  PartArray<UpperLegOffsetB>& UpperLegsField() { return upperLegs_; }

 private:
  std::shared_ptr<TrunkOffsetsB> trunk_;
  PartArray<LimbEndOffsetB> limbEnds_;
  PartArray<ClavicleOffsetB> clavicles_;
  std::shared_ptr<HeadOffsetB> head_;
  PartArray<UpperLegOffsetB> upperLegs_;
};

}  // namespace appweave
