#pragma once
// LimbStateA: the body offsets of one first-generation limb solver: the trunk's base, bones and end,
// the four limb targets (slot order LegA, LegB, ArmA, ArmB), the two clavicles, the head and the two
// hips, plus the reach tolerance and two switches. Its parts have exactly the shape of the solver
// data's offset record, field for field, so they are the same part types.
//
// CopyFrom copies values into the existing parts (never replacing them), except the trunk's
// bone-offset array, which is taken by reference and so stays shared with the source. The array
// getters repair a missing or wrongly sized array (an error in the log, new default parts). Main
// thread.

#include <memory>
#include <vector>

#include "app/pose/SolverDataLimbState.h"

namespace appweave {

using TrunkOffsetsA = SolverDataCTrunkOffsets;
using LimbTargetOffsetA = SolverDataCLimbTargetOffset;
using ArmParentOffsetA = SolverDataCArmParentOffset;
using HeadOffsetA = SolverDataCHeadOffset;
using LegStartOffsetA = SolverDataCLegStartOffset;

class LimbStateA {
 public:
  LimbStateA();

  // Copies source's values into this state's parts, over the shorter of each pair of arrays (a
  // wrongly sized source array cannot fail the copy). ArgumentMissingError for a missing trunk or
  // head part.
  void CopyFrom(const SolverDataCLimbState& source);

  // The arrays, repaired first when missing or not 4 / 2 / 2 long (logged once per repair).
  const PartArray<LimbTargetOffsetA>& LimbTargets();
  const PartArray<ArmParentOffsetA>& ArmParents();
  const PartArray<LegStartOffsetA>& LegStarts();

  Part<TrunkOffsetsA> TrunkOffsets = std::make_shared<TrunkOffsetsA>();
  PartArray<LimbTargetOffsetA> LimbTargetsField;
  PartArray<ArmParentOffsetA> ArmParentsField;
  Part<HeadOffsetA> HeadOffsets = std::make_shared<HeadOffsetA>();
  PartArray<LegStartOffsetA> LegStartsField;
  float ReachTolerance = 0.001f;
  bool UpperBodyReach = false;
  bool SkipOffsets = false;
};

}  // namespace appweave
