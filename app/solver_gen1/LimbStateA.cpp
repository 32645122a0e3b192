#include "app/solver_gen1/LimbStateA.h"

#include <algorithm>
#include <string>

#include "app/foundation/Errors.h"
#include "app/solver_gen1/Gen1Texts.h"
#include "platform/engine/base/Debug.h"

namespace appweave {
namespace {

template <class T>
PartArray<T> NewParts(size_t count) {
  return SolverDataCLimbState::MakeArray<T>(count);
}

template <class T>
const PartArray<T>& Repaired(PartArray<T>& array, size_t count, std::string_view error) {
  bool whole = array && array->size() == count;
  if (whole) {
    for (const auto& part : *array) whole = whole && part != nullptr;
  }
  if (!whole) {
    engine::Debug::LogError(error);
    array = NewParts<T>(count);
  }
  return array;
}

// Copies the values of source's parts into target's, over the shorter of the two arrays (a missing
// source part leaves its target part as it is).
template <class T>
void CopyParts(const PartArray<T>& target, const PartArray<T>& source) {
  if (!target || !source) return;
  const size_t count = std::min(target->size(), source->size());
  for (size_t i = 0; i < count; ++i) {
    if ((*target)[i] && (*source)[i]) *(*target)[i] = *(*source)[i];
  }
}

}  // namespace

LimbStateA::LimbStateA()
    : LimbTargetsField(NewParts<LimbTargetOffsetA>(4)),
      ArmParentsField(NewParts<ArmParentOffsetA>(2)),
      LegStartsField(NewParts<LegStartOffsetA>(2)) {}

const PartArray<LimbTargetOffsetA>& LimbStateA::LimbTargets() {
  return Repaired(LimbTargetsField, 4, gen1_texts::kLimbTargetsRepaired);
}
const PartArray<ArmParentOffsetA>& LimbStateA::ArmParents() {
  return Repaired(ArmParentsField, 2, gen1_texts::kArmParentsRepaired);
}
const PartArray<LegStartOffsetA>& LimbStateA::LegStarts() {
  return Repaired(LegStartsField, 2, gen1_texts::kLegStartsRepaired);
}

void LimbStateA::CopyFrom(const SolverDataCLimbState& source) {
  if (!source.TrunkOffsets || !source.HeadOffsets) throw ArgumentMissingError("LimbStateA::CopyFrom: part missing");
  TrunkOffsets->BaseOffset = source.TrunkOffsets->BaseOffset;
  TrunkOffsets->EndOffset = source.TrunkOffsets->EndOffset;
  // Shared with the solver data on purpose: a resized trunk reaches the solver without a copy.
  TrunkOffsets->BoneOffsets = source.TrunkOffsets->BoneOffsets;
  CopyParts(LimbTargetsField, source.LimbTargets);
  CopyParts(ArmParentsField, source.ArmParents);
  *HeadOffsets = *source.HeadOffsets;
  CopyParts(LegStartsField, source.LegStarts);
  ReachTolerance = source.ReachTolerance;
  UpperBodyReach = source.UpperBodyReach;
  SkipOffsets = source.SkipOffsets;
}

}  // namespace appweave
