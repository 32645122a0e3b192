/*
 * Defines the tree of body offsets, from single vector records up to the limb state that owns
 * them. Construction yields a complete tree with an empty trunk array, and Repair restores missing
 * pieces after members were cleared or loaded as null. Neither knows the rig, so
 * ResizeTrunkOffsets must be called with the trunk's bone count to give the trunk array its proper
 * length. Clone and Differs walk the tree from the limb state downwards, each record handling its
 * own members.
 */
#pragma once
// The body offsets of the solver data (the limb solver's limb-state record), one template with a
// twin per generation: trunk offsets (base, one pair per trunk bone after the first, end), four
// limb target offsets, two arm parent offsets, the head offset, two leg start offsets and three
// values.

#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

#include "app/pose/SolverDataRules.h"
#include "app/pose/VectorPair.h"
#include "platform/engine/base/JsonField.h"
#include "platform/engine/base/JsonMathFields.h"

namespace appweave {

// BaseOffset and EndOffset are held by value and always exist. Only BoneOffsets sits behind a
// pointer and needs care when copying, comparing or repairing.
template <int Generation>
struct SolverDataTrunkOffsetsT {
  using Pair = VectorPairT<Generation>;
  Pair BaseOffset;
  // One pair per trunk bone after the chain's first; its length follows the bound rig.
  ValueArray<Pair> BoneOffsets = std::make_shared<std::vector<Pair>>();
  Pair EndOffset;

  // Static, so it also serves callers that hold two loose pairs, as SolverDataC2::PairDiffers
  // does. A change in either vector of the pair counts.
  static bool PairDiffers(const Pair& a, const Pair& b) {
    return solver_data::Vector3Differs(a.First, b.First) ||
           solver_data::Vector3Differs(a.Second, b.Second);
  }
  Part<SolverDataTrunkOffsetsT> Clone() const {
    // Copies the array pointer along with the values, so the array is cloned next. Otherwise a
    // write to one record's bone offsets would show up in the other.
    auto copy = std::make_shared<SolverDataTrunkOffsetsT>(*this);
    copy->BoneOffsets = solver_data::CloneValues(BoneOffsets);
    return copy;
  }
  bool Differs(const SolverDataTrunkOffsetsT* o) const {
    if (o == nullptr || PairDiffers(BaseOffset, o->BaseOffset) ||
        PairDiffers(EndOffset, o->EndOffset))
      return true;
    // A null array counts as length 0, so a record without an array equals one with an empty
    // array.
    const size_t a = BoneOffsets ? BoneOffsets->size() : 0;
    const size_t b = o->BoneOffsets ? o->BoneOffsets->size() : 0;
    // Besides detecting a change, this keeps the loop in range, because i then stays below both
    // lengths. It also means neither pointer is null once the loop body runs.
    if (a != b) return true;
    for (size_t i = 0; i < a; ++i) {
      if (PairDiffers((*BoneOffsets)[i], (*o->BoneOffsets)[i])) return true;
    }
    return false;
  }
  static constexpr auto JsonFields() {
    using T = SolverDataTrunkOffsetsT;
    // BoneOffsets is written with whatever length it has, so text from a rig with another bone
    // count can bring back an unsuitable length until the array is resized.
    return std::tuple{engine::JsonField("BaseOffset", &T::BaseOffset),
                      engine::JsonField("BoneOffsets", &T::BoneOffsets),
                      engine::JsonField("EndOffset", &T::EndOffset)};
  }
};

// Four vectors held by value: position and rotation for the target and for the pivot. Nothing is
// shared between copies.
template <int Generation>
struct SolverDataLimbTargetOffsetT {
  engine::Vector3 TargetPosition, PivotPosition, TargetRotation, PivotRotation;

  Part<SolverDataLimbTargetOffsetT> Clone() const {
    return std::make_shared<SolverDataLimbTargetOffsetT>(*this);
  }
  bool Differs(const SolverDataLimbTargetOffsetT* o) const {
    using solver_data::Vector3Differs;
    // Any one of the four vectors is enough to report a difference, and null is tested before o is
    // read.
    return o == nullptr || Vector3Differs(TargetPosition, o->TargetPosition) ||
           Vector3Differs(PivotPosition, o->PivotPosition) ||
           Vector3Differs(TargetRotation, o->TargetRotation) ||
           Vector3Differs(PivotRotation, o->PivotRotation);
  }
  static constexpr auto JsonFields() {
    using T = SolverDataLimbTargetOffsetT;
    return std::tuple{engine::JsonField("TargetPosition", &T::TargetPosition),
                      engine::JsonField("PivotPosition", &T::PivotPosition),
                      engine::JsonField("TargetRotation", &T::TargetRotation),
                      engine::JsonField("PivotRotation", &T::PivotRotation)};
  }
};

// Keeps two position and rotation pairs, one of them marked local. Comparison and JSON treat the
// two alike, and no code here derives one from the other, so changing one pair leaves the other as
// it was.
template <int Generation>
struct SolverDataArmParentOffsetT {
  engine::Vector3 Position, Rotation, LocalPosition, LocalRotation;

  Part<SolverDataArmParentOffsetT> Clone() const {
    return std::make_shared<SolverDataArmParentOffsetT>(*this);
  }
  bool Differs(const SolverDataArmParentOffsetT* o) const {
    using solver_data::Vector3Differs;
    return o == nullptr || Vector3Differs(Position, o->Position) ||
           Vector3Differs(Rotation, o->Rotation) ||
           Vector3Differs(LocalPosition, o->LocalPosition) ||
           Vector3Differs(LocalRotation, o->LocalRotation);
  }
  static constexpr auto JsonFields() {
    using T = SolverDataArmParentOffsetT;
    return std::tuple{engine::JsonField("Position", &T::Position),
                      engine::JsonField("Rotation", &T::Rotation),
                      engine::JsonField("LocalPosition", &T::LocalPosition),
                      engine::JsonField("LocalRotation", &T::LocalRotation)};
  }
};

template <int Generation>
struct SolverDataHeadOffsetT {
  // Starts at full weight, not zero, so a head record created by Repair has weight 1 as a newly
  // built one does.
  float FollowWeight = 1.0f;
  engine::Vector3 Position, Rotation;

  Part<SolverDataHeadOffsetT> Clone() const {
    return std::make_shared<SolverDataHeadOffsetT>(*this);
  }
  bool Differs(const SolverDataHeadOffsetT* o) const {
    // The vectors are compared whatever the weight is, so an offset edit at weight 0 still counts
    // as a change.
    return o == nullptr || solver_data::FloatDiffers(FollowWeight, o->FollowWeight) ||
           solver_data::Vector3Differs(Position, o->Position) ||
           solver_data::Vector3Differs(Rotation, o->Rotation);
  }
  static constexpr auto JsonFields() {
    using T = SolverDataHeadOffsetT;
    return std::tuple{engine::JsonField("FollowWeight", &T::FollowWeight),
                      engine::JsonField("Position", &T::Position),
                      engine::JsonField("Rotation", &T::Rotation)};
  }
};

// The smallest offset record. Plain construction is its default, which is why Repair needs no
// index to create one.
template <int Generation>
struct SolverDataLegStartOffsetT {
  engine::Vector3 Position, Rotation;

  Part<SolverDataLegStartOffsetT> Clone() const {
    return std::make_shared<SolverDataLegStartOffsetT>(*this);
  }
  bool Differs(const SolverDataLegStartOffsetT* o) const {
    return o == nullptr || solver_data::Vector3Differs(Position, o->Position) ||
           solver_data::Vector3Differs(Rotation, o->Rotation);
  }
  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField("Position", &SolverDataLegStartOffsetT::Position),
                      engine::JsonField("Rotation", &SolverDataLegStartOffsetT::Rotation)};
  }
};

template <int Generation>
struct SolverDataLimbStateT {
  using TrunkOffsets_t = SolverDataTrunkOffsetsT<Generation>;
  using LimbTarget = SolverDataLimbTargetOffsetT<Generation>;
  using ArmParent = SolverDataArmParentOffsetT<Generation>;
  using Head = SolverDataHeadOffsetT<Generation>;
  using LegStart = SolverDataLegStartOffsetT<Generation>;
  // Both the member initialisers and Repair use these counts, so new and repaired states agree on
  // their array lengths.
  static constexpr size_t kLimbTargets = 4, kArmParents = 2, kLegStarts = 2;

  // Trunk offsets start with no bone entries, since the bone count is not known at construction.
  Part<TrunkOffsets_t> TrunkOffsets = std::make_shared<TrunkOffsets_t>();
  PartArray<LimbTarget> LimbTargets = MakeArray<LimbTarget>(kLimbTargets);
  PartArray<ArmParent> ArmParents = MakeArray<ArmParent>(kArmParents);
  Part<Head> HeadOffsets = std::make_shared<Head>();
  PartArray<LegStart> LegStarts = MakeArray<LegStart>(kLegStarts);
  // The three plain values are outside Repair's reach: whatever was loaded or assigned stays as it
  // is.
  float ReachTolerance = 0.001f;
  bool UpperBodyReach = false;
  bool SkipOffsets = false;

  template <class T>
  static PartArray<T> MakeArray(size_t count) {
    auto array = std::make_shared<std::vector<Part<T>>>();
    // A new object is made on every pass. Filling the vector with one repeated pointer would make
    // all entries the same record, and editing one limb would edit them all.
    for (size_t i = 0; i < count; ++i) array->push_back(std::make_shared<T>());
    return array;
  }

  // BoneOffsets becomes exactly max(trunkBoneCount - 1, 0) long (a new array): leading entries
  // keep their values, new ones are zero pairs. A missing trunk part or array counts as empty.
  void ResizeTrunkOffsets(int32_t trunkBoneCount) {
    // Five bones give 4 entries, while 1, 0 or a negative count gives 0. The test comes before the
    // cast because a negative number turned into size_t would ask for an enormous array.
    const size_t target = trunkBoneCount >= 2 ? static_cast<size_t>(trunkBoneCount - 1) : 0;
    if (!TrunkOffsets) TrunkOffsets = std::make_shared<TrunkOffsets_t>();
    auto resized = std::make_shared<std::vector<VectorPairT<Generation>>>();
    // Works on a copy and swaps the pointer at the end, so code still holding the old array sees
    // neither its length nor its values change. It must fetch BoneOffsets again to see the new
    // one.
    if (TrunkOffsets->BoneOffsets) *resized = *TrunkOffsets->BoneOffsets;
    // Shrinking drops the tail for good: going from 4 entries to 2 and back to 4 keeps the first
    // two and leaves the last two at zero.
    resized->resize(target);
    TrunkOffsets->BoneOffsets = resized;
  }
  // Alias used by the rig binding and the second generation.
  void CopyCurveEntries(int32_t n) { ResizeTrunkOffsets(n); }

  // Creates every missing part and element; the offset arrays get exactly 4, 2 and 2 entries.
  void Repair() {
    // The trunk part has to exist before its array can be looked at.
    if (!TrunkOffsets) TrunkOffsets = std::make_shared<TrunkOffsets_t>();
    // A missing array becomes empty and an existing one keeps its length, so Repair does not
    // replace the call to ResizeTrunkOffsets.
    if (!TrunkOffsets->BoneOffsets)
      TrunkOffsets->BoneOffsets = std::make_shared<std::vector<VectorPairT<Generation>>>();
    // The factory ignores the index because, unlike the limb entries with their leg and arm
    // settings, these offset records start out the same at every position.
    solver_data::RepairPartArray(LimbTargets, kLimbTargets,
                                 [](size_t) { return std::make_shared<LimbTarget>(); });
    solver_data::RepairPartArray(ArmParents, kArmParents,
                                 [](size_t) { return std::make_shared<ArmParent>(); });
    if (!HeadOffsets) HeadOffsets = std::make_shared<Head>();
    solver_data::RepairPartArray(LegStarts, kLegStarts,
                                 [](size_t) { return std::make_shared<LegStart>(); });
  }

  Part<SolverDataLimbStateT> Clone() const {
    // Copies the three plain values and, for now, every pointer. Each pointer member must then be
    // replaced below; one added later and forgotten here would stay shared between both states.
    auto copy = std::make_shared<SolverDataLimbStateT>(*this);
    copy->TrunkOffsets = solver_data::ClonePart(TrunkOffsets);
    copy->LimbTargets = solver_data::ClonePartArray(LimbTargets);
    copy->ArmParents = solver_data::ClonePartArray(ArmParents);
    copy->HeadOffsets = solver_data::ClonePart(HeadOffsets);
    copy->LegStarts = solver_data::ClonePartArray(LegStarts);
    return copy;
  }
  bool Differs(const SolverDataLimbStateT* o) const {
    using namespace solver_data;
    // Parts are passed as pointers, so the helpers meet any null before the parts' own Differs
    // runs. SkipOffsets does not shorten the test: offsets are compared even when it is set.
    return o == nullptr || PartDiffers(TrunkOffsets, o->TrunkOffsets) ||
           PartArrayDiffers(LimbTargets, o->LimbTargets) ||
           PartArrayDiffers(ArmParents, o->ArmParents) ||
           PartDiffers(HeadOffsets, o->HeadOffsets) || PartArrayDiffers(LegStarts, o->LegStarts) ||
           FloatDiffers(ReachTolerance, o->ReachTolerance) || UpperBodyReach != o->UpperBodyReach ||
           SkipOffsets != o->SkipOffsets;
  }
  static constexpr auto JsonFields() {
    using T = SolverDataLimbStateT;
    using engine::JsonField;
    // Fixes the key names of the whole offset tree's top level; the nested records supply their
    // own keys through their own lists.
    return std::tuple{JsonField("TrunkOffsets", &T::TrunkOffsets),
                      JsonField("LimbTargets", &T::LimbTargets),
                      JsonField("ArmParents", &T::ArmParents),
                      JsonField("HeadOffsets", &T::HeadOffsets),
                      JsonField("LegStarts", &T::LegStarts),
                      JsonField("ReachTolerance", &T::ReachTolerance),
                      JsonField("UpperBodyReach", &T::UpperBodyReach),
                      JsonField("SkipOffsets", &T::SkipOffsets)};
  }
};

using SolverDataCTrunkOffsets = SolverDataTrunkOffsetsT<1>;
using SolverDataC2TrunkOffsets = SolverDataTrunkOffsetsT<2>;
using SolverDataCLimbTargetOffset = SolverDataLimbTargetOffsetT<1>;
using SolverDataC2LimbTargetOffset = SolverDataLimbTargetOffsetT<2>;
using SolverDataCArmParentOffset = SolverDataArmParentOffsetT<1>;
using SolverDataC2ArmParentOffset = SolverDataArmParentOffsetT<2>;
using SolverDataCHeadOffset = SolverDataHeadOffsetT<1>;
using SolverDataC2HeadOffset = SolverDataHeadOffsetT<2>;
using SolverDataCLegStartOffset = SolverDataLegStartOffsetT<1>;
using SolverDataC2LegStartOffset = SolverDataLegStartOffsetT<2>;
using SolverDataCLimbState = SolverDataLimbStateT<1>;
using SolverDataC2LimbState = SolverDataLimbStateT<2>;

}  // namespace appweave
