#pragma once
// SolverDataC: the user's tuning of the first-generation body solver for one actor: the root
// transform values, the trunk chain value, one entry per limb (LegA, LegB, ArmA, ArmB), the body
// offsets, hand shaping, forearm twist, the chain stage's profile and the stage switches.
//
// A new root is empty; CreateDefault gives a complete one; EnsureDefaults repairs data from stored
// JSON in place (every missing part, a Limbs array shorter than four, null entries and their
// sub-parts, offset arrays of other than 4/2/2 elements, curl arrays of other than 4 values; a
// missing Hands gets its constructor values). Clone and Differs repair first. Serialised by the
// engine's JsonUtility under the same names as SolverDataC2, so text written from one generation
// fills the other. Main thread.

#include <cstdint>
#include <memory>
#include <tuple>

#include "app/avatar/seams/PoseKinematicsSeam.h"
#include "app/pose/ProfileCurveSet.h"
#include "app/pose/SolverDataHands.h"
#include "app/pose/SolverDataLimbParts.h"
#include "app/pose/SolverDataLimbState.h"
#include "app/pose/SolverDataRows.h"
#include "platform/engine/base/JsonField.h"

namespace appweave {

class SolverDataC : public ISolverDataC {
 public:
  Part<SolverDataCTransform> Transform;
  Part<SolverDataCScalar> TrunkChain;
  PartArray<SolverDataCPair> Limbs;
  Part<SolverDataCLimbState> Offsets;
  Part<HandShapeOptions> Hands;
  Part<ArmTwistWeights> ArmTwist;
  Part<ProfileCurveSet> Profile;
  Part<SolverDataCChainStage> ChainStage;
  Part<SolverDataCStance> Stance;
  Part<SolverDataCSpringStage> SpringStage;

  static std::shared_ptr<SolverDataC> CreateDefault();
  void EnsureDefaults() override;
  // Offsets' trunk bone offsets become exactly max(trunkBoneCount - 1, 0) pairs.
  void ResizeTrunkOffsets(int32_t trunkBoneCount);
  void Apply(int32_t boneCount) override { ResizeTrunkOffsets(boneCount); }

  // Repairs this root, then a deep copy (engine object references shared).
  std::shared_ptr<SolverDataC> Clone();
  // A deep copy, repaired; this root is left as it is.
  std::shared_ptr<ISolverDataC> Clone() const override;
  // Repairs both roots, then compares part by part; other null gives true and touches nothing.
  bool Differs(SolverDataC* other);

  SolverDataTextRows ToTextRows() const;
  SolverDataOffsetRows ToOffsetRows() const;

  static bool Vector3Differs(engine::Vector3 a, engine::Vector3 b) {
    return solver_data::Vector3Differs(a, b);
  }
  static bool PairDiffers(const VectorPairA& a, const VectorPairA& b) {
    return SolverDataCTrunkOffsets::PairDiffers(a, b);
  }
  template <class T, class Comparer>
  static bool ArrayDiffers(const std::shared_ptr<std::vector<T>>& a,
                           const std::shared_ptr<std::vector<T>>& b, Comparer differs) {
    return solver_data::ArrayDiffers(a, b, differs);
  }

  static constexpr auto JsonFields() {
    using T = SolverDataC;
    using engine::JsonField;
    return std::tuple{
        JsonField("Transform", &T::Transform), JsonField("TrunkChain", &T::TrunkChain),
        JsonField("Limbs", &T::Limbs),         JsonField("Offsets", &T::Offsets),
        JsonField("Hands", &T::Hands),         JsonField("ArmTwist", &T::ArmTwist),
        JsonField("Profile", &T::Profile),     JsonField("ChainStage", &T::ChainStage),
        JsonField("Stance", &T::Stance),       JsonField("SpringStage", &T::SpringStage)};
  }

 private:
  std::shared_ptr<SolverDataC> CopyParts() const;
};

}  // namespace appweave
