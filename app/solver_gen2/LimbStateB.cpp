/*
 * Stores the limb solver's offset records and keeps them usable. The constructor builds full zero
 * arrays, CopyFrom overwrites their values from a solver data record, and the array getters check
 * an array before handing it out, so a getter can itself replace the stored array. CopyFrom does
 * not repair: it skips what is missing, and a broken array stays so until its getter is next
 * called.
 */
#include "app/solver_gen2/LimbStateB.h"

#include <algorithm>
#include <string_view>

#include "app/solver_gen2/SolverTextsB.h"
#include "platform/engine/base/Debug.h"

namespace appweave {
namespace {

template <class T>
PartArray<T> ZeroRecords(std::size_t count) {
  return SolverDataC2LimbState::MakeArray<T>(count);
}

// array itself when whole (count present records), else a fresh zero array with an error logged.
template <class T>
const std::vector<std::shared_ptr<T>>& Repaired(PartArray<T>& array, std::size_t count, std::string_view error) {
  // The null test comes first because size() needs an array. One null record condemns the whole
  // array: with four limb ends and slot 2 null, the values in slots 0, 1 and 3 are zeroed too.
  const bool whole = array && array->size() == count &&
                     std::all_of(array->begin(), array->end(), [](const auto& part) { return part != nullptr; });
  if (!whole) {
    engine::Debug::LogError(error);
    array = ZeroRecords<T>(count);
  }
  return *array;
}

// The values of source's records into target's, index by index over the shorter array.
template <class T>
void CopyRecords(const PartArray<T>& target, const PartArray<T>& source) {
  if (!target || !source) return;
  // With four target records and two in the source, slots 0 and 1 are overwritten and 2 and 3 keep
  // their values.
  const std::size_t count = std::min(target->size(), source->size());
  for (std::size_t i = 0; i < count; ++i) {
    // Assigns through the pointers, so the target keeps its own record objects and shares none
    // with the source.
    if ((*target)[i] && (*source)[i]) *(*target)[i] = *(*source)[i];
  }
}

}  // namespace

LimbStateB::LimbStateB()
    : trunk_(std::make_shared<TrunkOffsetsB>()),
      limbEnds_(ZeroRecords<LimbEndOffsetB>(kLimbEnds)),
      clavicles_(ZeroRecords<ClavicleOffsetB>(kClavicles)),
      head_(std::make_shared<HeadOffsetB>()),
      upperLegs_(ZeroRecords<UpperLegOffsetB>(kUpperLegs)) {}

const std::vector<std::shared_ptr<LimbEndOffsetB>>& LimbStateB::LimbEnds() {
  return Repaired(limbEnds_, kLimbEnds, solver_texts_b::kLimbEndsRepaired);
}

const std::vector<std::shared_ptr<ClavicleOffsetB>>& LimbStateB::Clavicles() {
  return Repaired(clavicles_, kClavicles, solver_texts_b::kClaviclesRepaired);
}

const std::vector<std::shared_ptr<UpperLegOffsetB>>& LimbStateB::UpperLegs() {
  return Repaired(upperLegs_, kUpperLegs, solver_texts_b::kUpperLegsRepaired);
}

const std::vector<VectorPairB>& LimbStateB::SpineOffsets() const {
  // Static, so the returned reference outlives the call.
  static const std::vector<VectorPairB> kNone;
  return trunk_->BoneOffsets ? *trunk_->BoneOffsets : kNone;
}

void LimbStateB::CopyFrom(const SolverDataC2LimbState& source) {
  if (source.TrunkOffsets) {
    trunk_->BaseOffset = source.TrunkOffsets->BaseOffset;
    trunk_->EndOffset = source.TrunkOffsets->EndOffset;
    // Shared on purpose: the host sizes the data's array to the bound trunk after a bind.
    trunk_->BoneOffsets = source.TrunkOffsets->BoneOffsets;
  }
  CopyRecords(limbEnds_, source.LimbTargets);
  CopyRecords(clavicles_, source.ArmParents);
  if (source.HeadOffsets) *head_ = *source.HeadOffsets;
  CopyRecords(upperLegs_, source.LegStarts);
  Tolerance = source.ReachTolerance;
  UpperBodyRefit = source.UpperBodyReach;
  Bypass = source.SkipOffsets;
}

}  // namespace appweave
