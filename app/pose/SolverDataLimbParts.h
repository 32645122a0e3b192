/*
 * Holds the value parts that make up one limb entry, along with the root transform, trunk value
 * and arm twist. The types nest: a pair owns params and a range, and params own a tuning, so Clone
 * and Differs descend through the same tree. Limb defaults come from the pair, which picks leg or
 * arm settings by the limb's index. Repair uses the same default functions, so a part it creates
 * matches one made by CreateDefault. Parts are held by shared pointers, which is why types that
 * own parts clone them explicitly.
 */
#pragma once
// The per-limb and root value parts of the solver data, one template per part with a twin per
// generation (SolverDataC... = generation 1, SolverDataC2... = generation 2): the same fields,
// names (the JSON transfer between the generations matches them by name), constructor values and
// copies. Generation 2's change test of the limb params also compares ExtraValue1-7, which
// generation 1 only carries along.

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>

#include "app/pose/SolverDataRules.h"
#include "platform/engine/base/JsonField.h"
#include "platform/engine/base/JsonMathFields.h"

namespace appweave {

// How a limb handles the floor: 1 reports how far its end sinks below the floor.
enum class LimbContactMode : int32_t { None = 0, Floor = 1, Reach = 2 };

std::string ContactModeName(LimbContactMode mode);

// Generation is not used in the body. It only makes the two generations distinct types, so a part
// of one cannot be assigned to the other by mistake.
template <int Generation>
struct SolverDataTransformT {
  float FactorA = 1.0f;
  float FactorB = 1.0f;
  bool Switch = true;
  engine::Vector3 OffsetA;
  engine::Vector3 OffsetB;
  float FactorC = 1.0f;
  float FactorD = 1.0f;
  engine::Vector3 OffsetC;

  // Every member is held by value, so copying the struct is already a deep copy.
  Part<SolverDataTransformT> Clone() const { return std::make_shared<SolverDataTransformT>(*this); }
  // A null argument counts as different and ends the test before o is dereferenced. The members
  // are joined by or, so one difference is enough.
  bool Differs(const SolverDataTransformT* o) const {
    using namespace solver_data;
    return o == nullptr || FloatDiffers(FactorA, o->FactorA) || FloatDiffers(FactorB, o->FactorB) ||
           Switch != o->Switch || Vector3Differs(OffsetA, o->OffsetA) ||
           Vector3Differs(OffsetB, o->OffsetB) || FloatDiffers(FactorC, o->FactorC) ||
           FloatDiffers(FactorD, o->FactorD) || Vector3Differs(OffsetC, o->OffsetC);
  }
  static constexpr auto JsonFields() {
    using T = SolverDataTransformT;
    // The keys are matched by name, and both generations get the same list from this one template.
    return std::tuple{
        engine::JsonField("FactorA", &T::FactorA), engine::JsonField("FactorB", &T::FactorB),
        engine::JsonField("Switch", &T::Switch),   engine::JsonField("OffsetA", &T::OffsetA),
        engine::JsonField("OffsetB", &T::OffsetB), engine::JsonField("FactorC", &T::FactorC),
        engine::JsonField("FactorD", &T::FactorD), engine::JsonField("OffsetC", &T::OffsetC)};
  }
};

// One float: the trunk chain's value (generation 2: the spline trunk's tension).
template <int Generation>
struct SolverDataScalarT {
  // Starts at 0.3, so a part made by plain construction is not a zero value.
  float Value = 0.3f;

  Part<SolverDataScalarT> Clone() const { return std::make_shared<SolverDataScalarT>(*this); }
  bool Differs(const SolverDataScalarT* o) const {
    return o == nullptr || solver_data::FloatDiffers(Value, o->Value);
  }
  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField("Value", &SolverDataScalarT::Value)};
  }
};

// The foot-plant tuning of a limb.
template <int Generation>
struct SolverDataTuningT {
  // Off by constructor. DefaultTuning switches it on for legs only, and the three numbers below
  // keep these values for legs and arms alike.
  bool PlantEnabled = false;
  float SmoothTime = 0.2f;        // seconds
  float ReleaseDistance = 0.05f;  // model units
  float MaxFootSpeed = 0.1f;      // model units per second

  Part<SolverDataTuningT> Clone() const { return std::make_shared<SolverDataTuningT>(*this); }
  bool Differs(const SolverDataTuningT* o) const {
    using namespace solver_data;
    // The three numbers count even while PlantEnabled is false on both sides, so tuning a
    // switched-off plant is still seen as a change.
    return o == nullptr || PlantEnabled != o->PlantEnabled ||
           FloatDiffers(SmoothTime, o->SmoothTime) ||
           FloatDiffers(ReleaseDistance, o->ReleaseDistance) ||
           FloatDiffers(MaxFootSpeed, o->MaxFootSpeed);
  }
  static constexpr auto JsonFields() {
    using T = SolverDataTuningT;
    return std::tuple{engine::JsonField("PlantEnabled", &T::PlantEnabled),
                      engine::JsonField("SmoothTime", &T::SmoothTime),
                      engine::JsonField("ReleaseDistance", &T::ReleaseDistance),
                      engine::JsonField("MaxFootSpeed", &T::MaxFootSpeed)};
  }
};

// The limb's options (copied into the limb's runtime options).
template <int Generation>
struct SolverDataParamsT {
  // Plain construction leaves the limb off, while DefaultParams turns it on. Params made with
  // make_shared alone therefore describe a disabled limb.
  bool Enabled = false;
  float LengthBlend = 0.0f;
  LimbContactMode ContactMode = LimbContactMode::None;
  float FloorHeight = 0.0f;
  bool GroundAnchor = false;
  float AnchorHeight = 0.0f;
  bool FollowSourceDirection = true;
  // Comparison treats these differently per generation, but Clone and the JSON list carry all
  // seven in both.
  float ExtraValue1 = 0.0f, ExtraValue2 = 0.0f, ExtraValue3 = 0.0f, ExtraValue4 = 0.0f,
        ExtraValue5 = 0.0f, ExtraValue6 = 0.0f, ExtraValue7 = 0.0f;
  float TransformWeight = 0.0f;
  // An engine object: shared by copies, not written to JSON (it has no text form).
  engine::Ref<engine::Transform> TargetTransform;
  engine::Vector3 TargetPositionOffset;
  engine::Vector3 TargetRotationOffset;
  // Each new object gets its own tuning. The pointer can still become null later, which the pair's
  // Repair handles.
  Part<SolverDataTuningT<Generation>> Tuning = std::make_shared<SolverDataTuningT<Generation>>();

  Part<SolverDataParamsT> Clone() const {
    // This copies the Tuning pointer as well, so the next line has to replace it, or editing the
    // copy's tuning would change the source too. TargetTransform deliberately stays the same
    // reference.
    auto copy = std::make_shared<SolverDataParamsT>(*this);
    copy->Tuning = solver_data::ClonePart(Tuning);
    return copy;
  }
  bool Differs(const SolverDataParamsT* o) const {
    using namespace solver_data;
    // The null test stands first because every later term reads through o.
    if (o == nullptr || Enabled != o->Enabled || FloatDiffers(LengthBlend, o->LengthBlend) ||
        ContactMode != o->ContactMode || FloatDiffers(FloorHeight, o->FloorHeight) ||
        GroundAnchor != o->GroundAnchor || FloatDiffers(AnchorHeight, o->AnchorHeight) ||
        FollowSourceDirection != o->FollowSourceDirection) {
      return true;
    }
    // Decided at compile time, so the first generation has no such test. If only ExtraValue3
    // changes from 0 to 0.5, a second-generation record reports a difference and a
    // first-generation one does not.
    if constexpr (Generation == 2) {
      if (FloatDiffers(ExtraValue1, o->ExtraValue1) || FloatDiffers(ExtraValue2, o->ExtraValue2) ||
          FloatDiffers(ExtraValue3, o->ExtraValue3) || FloatDiffers(ExtraValue4, o->ExtraValue4) ||
          FloatDiffers(ExtraValue5, o->ExtraValue5) || FloatDiffers(ExtraValue6, o->ExtraValue6) ||
          FloatDiffers(ExtraValue7, o->ExtraValue7)) {
        return true;
      }
    }
    // Reached only when nothing above differed. The target is compared as an object reference, and
    // Tuning through the helper because either side may hold null.
    return FloatDiffers(TransformWeight, o->TransformWeight) ||
           ObjectDiffers(TargetTransform, o->TargetTransform) ||
           Vector3Differs(TargetPositionOffset, o->TargetPositionOffset) ||
           Vector3Differs(TargetRotationOffset, o->TargetRotationOffset) ||
           PartDiffers(Tuning, o->Tuning);
  }
  static constexpr auto JsonFields() {
    using T = SolverDataParamsT;
    using engine::JsonField;
    // A member missing from this list is lost in any JSON transfer, even though Clone still copies
    // it. New members usually need an entry here and a term in Differs.
    return std::tuple{JsonField("Enabled", &T::Enabled),
                      JsonField("LengthBlend", &T::LengthBlend),
                      JsonField("ContactMode", &T::ContactMode),
                      JsonField("FloorHeight", &T::FloorHeight),
                      JsonField("GroundAnchor", &T::GroundAnchor),
                      JsonField("AnchorHeight", &T::AnchorHeight),
                      JsonField("FollowSourceDirection", &T::FollowSourceDirection),
                      JsonField("ExtraValue1", &T::ExtraValue1),
                      JsonField("ExtraValue2", &T::ExtraValue2),
                      JsonField("ExtraValue3", &T::ExtraValue3),
                      JsonField("ExtraValue4", &T::ExtraValue4),
                      JsonField("ExtraValue5", &T::ExtraValue5),
                      JsonField("ExtraValue6", &T::ExtraValue6),
                      JsonField("ExtraValue7", &T::ExtraValue7),
                      JsonField("TransformWeight", &T::TransformWeight),
                      JsonField("TargetPositionOffset", &T::TargetPositionOffset),
                      JsonField("TargetRotationOffset", &T::TargetRotationOffset),
                      JsonField("Tuning", &T::Tuning)};
  }
};

// The limb's twist: ValueA degrees about the limb axis, ValueB how far the end bone follows.
template <int Generation>
struct SolverDataRangeT {
  // Both start at 0, and the limb defaults leave them there: CreateDefault sets only the pair's
  // Params.
  float ValueA = 0.0f;
  float ValueB = 0.0f;

  Part<SolverDataRangeT> Clone() const { return std::make_shared<SolverDataRangeT>(*this); }
  bool Differs(const SolverDataRangeT* o) const {
    return o == nullptr || solver_data::FloatDiffers(ValueA, o->ValueA) ||
           solver_data::FloatDiffers(ValueB, o->ValueB);
  }
  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField("ValueA", &SolverDataRangeT::ValueA),
                      engine::JsonField("ValueB", &SolverDataRangeT::ValueB)};
  }
};

// One limb entry: its options and its twist.
template <int Generation>
struct SolverDataPairT {
  // Plain construction gives a complete entry, but one with a disabled limb, no contact mode and
  // no planting. Use CreateDefault for an entry that suits its position in the limb list.
  Part<SolverDataParamsT<Generation>> Params = std::make_shared<SolverDataParamsT<Generation>>();
  Part<SolverDataRangeT<Generation>> Range = std::make_shared<SolverDataRangeT<Generation>>();

  // The default entry of the limb at limbIndex of the body solver's limb list (LegA, LegB, ArmA,
  // ArmB): enabled; legs plant and report floor contact (mode 1), arms mode 2.
  static Part<SolverDataPairT> CreateDefault(size_t limbIndex) {
    // The constructor has already made Range and a plain Params. Only Params depends on the limb,
    // so only it is replaced.
    auto pair = std::make_shared<SolverDataPairT>();
    pair->Params = DefaultParams(limbIndex);
    return pair;
  }
  static Part<SolverDataParamsT<Generation>> DefaultParams(size_t limbIndex) {
    auto params = std::make_shared<SolverDataParamsT<Generation>>();
    params->Enabled = true;
    params->Tuning = DefaultTuning(limbIndex);
    // Index 0 or 1 gives Floor with planting on; index 2 or 3 gives Reach with planting off. Both
    // choices go through IsLeg, so they cannot disagree.
    params->ContactMode = IsLeg(limbIndex) ? LimbContactMode::Floor : LimbContactMode::Reach;
    return params;
  }
  static Part<SolverDataTuningT<Generation>> DefaultTuning(size_t limbIndex) {
    auto tuning = std::make_shared<SolverDataTuningT<Generation>>();
    tuning->PlantEnabled = IsLeg(limbIndex);
    return tuning;
  }
  // Relies on the list order, legs first. Any index from 2 up counts as an arm, with no upper
  // bound checked, so reordering the limbs means changing this test.
  static bool IsLeg(size_t limbIndex) { return limbIndex < 2; }

  // Creates missing parts of this entry as the limb's default would have them.
  void Repair(size_t limbIndex) {
    // Params must be checked before its Tuning is read. A newly created Params already has a
    // tuning, so the next line acts only on existing Params that lack one.
    if (!Params) Params = DefaultParams(limbIndex);
    // Existing Params keep their other settings: a leg with contact mode None gets a planting
    // tuning, but its mode is not changed.
    if (!Params->Tuning) Params->Tuning = DefaultTuning(limbIndex);
    if (!Range) Range = std::make_shared<SolverDataRangeT<Generation>>();
  }

  Part<SolverDataPairT> Clone() const {
    // The parts made by the constructor are thrown away at once, as both pointers are replaced by
    // clones of this entry's parts.
    auto copy = std::make_shared<SolverDataPairT>();
    copy->Params = solver_data::ClonePart(Params);
    copy->Range = solver_data::ClonePart(Range);
    return copy;
  }
  bool Differs(const SolverDataPairT* o) const {
    // The helpers receive the pointers themselves, so a missing part need not be handled here.
    return o == nullptr || solver_data::PartDiffers(Params, o->Params) ||
           solver_data::PartDiffers(Range, o->Range);
  }
  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField("Params", &SolverDataPairT::Params),
                      engine::JsonField("Range", &SolverDataPairT::Range)};
  }
};

// The forearm twist weights of ArmA and ArmB (generation 2: SolverDataC2Scalar2).
template <int Generation>
struct SolverDataArmTwistT {
  float twistWeightA = 0.0f;
  float twistWeightB = 0.0f;

  // Two plain floats, so the copy shares nothing with the source.
  Part<SolverDataArmTwistT> Clone() const { return std::make_shared<SolverDataArmTwistT>(*this); }
  bool Differs(const SolverDataArmTwistT* o) const {
    // Each arm's weight is tested separately, so a change to one arm alone is enough.
    return o == nullptr || solver_data::FloatDiffers(twistWeightA, o->twistWeightA) ||
           solver_data::FloatDiffers(twistWeightB, o->twistWeightB);
  }
  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField("twistWeightA", &SolverDataArmTwistT::twistWeightA),
                      engine::JsonField("twistWeightB", &SolverDataArmTwistT::twistWeightB)};
  }
};

using SolverDataCTransform = SolverDataTransformT<1>;
using SolverDataC2Transform = SolverDataTransformT<2>;
using SolverDataCScalar = SolverDataScalarT<1>;
using SolverDataC2Scalar = SolverDataScalarT<2>;
using SolverDataCTuning = SolverDataTuningT<1>;
using SolverDataC2Tuning = SolverDataTuningT<2>;
using SolverDataCParams = SolverDataParamsT<1>;
using SolverDataC2Params = SolverDataParamsT<2>;
using SolverDataCRange = SolverDataRangeT<1>;
using SolverDataC2Range = SolverDataRangeT<2>;
using SolverDataCPair = SolverDataPairT<1>;
using SolverDataC2Pair = SolverDataPairT<2>;
using ArmTwistWeights = SolverDataArmTwistT<1>;
using SolverDataC2Scalar2 = SolverDataArmTwistT<2>;

}  // namespace appweave
