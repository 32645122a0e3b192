#pragma once
// SolverDataC2: the solver data of the second body-solver generation: the twin of SolverDataC
// without profile and stage records. Its field names equal SolverDataC's, so the first
// generation's JSON text overwrites a new SolverDataC2 field by field (values only the first
// generation has are dropped); EnsureDefaults then repairs the result as SolverDataC's does (a
// missing Hands gets its constructor values, no swing-keep step). Its change test also compares
// the limb params' ExtraValue1-7. Main thread.

#include <cstdint>
#include <memory>
#include <tuple>

#include "app/pose/SolverDataHands.h"
#include "app/pose/SolverDataLimbParts.h"
#include "app/pose/SolverDataLimbState.h"
#include "app/pose/SolverDataRows.h"
#include "platform/engine/base/JsonField.h"

namespace appweave {

class SolverDataC2 {
 public:
  Part<SolverDataC2Transform> Transform;
  Part<SolverDataC2Scalar> TrunkChain;
  PartArray<SolverDataC2Pair> Limbs;
  Part<SolverDataC2LimbState> Offsets;
  Part<SolverDataC2HandShape> Hands;
  Part<SolverDataC2Scalar2> ArmTwist;

  static std::shared_ptr<SolverDataC2> CreateDefault();
  void EnsureDefaults();
  void ResizeTrunkOffsets(int32_t trunkBoneCount);
  void ResizeSpineOffsets(int32_t n) { ResizeTrunkOffsets(n); }
  // Repairs this root, then a deep copy.
  std::shared_ptr<SolverDataC2> Clone();
  bool Differs(SolverDataC2* other);

  SolverDataTextRows ToTextRows() const;
  SolverDataOffsetRows ToOffsetRows() const;

  static bool Vector3Differs(engine::Vector3 a, engine::Vector3 b) {
    return solver_data::Vector3Differs(a, b);
  }
  static bool PairDiffers(const VectorPairB& a, const VectorPairB& b) {
    return SolverDataC2TrunkOffsets::PairDiffers(a, b);
  }

  static constexpr auto JsonFields() {
    using T = SolverDataC2;
    using engine::JsonField;
    return std::tuple{
        JsonField("Transform", &T::Transform), JsonField("TrunkChain", &T::TrunkChain),
        JsonField("Limbs", &T::Limbs),         JsonField("Offsets", &T::Offsets),
        JsonField("Hands", &T::Hands),         JsonField("ArmTwist", &T::ArmTwist)};
  }
};

}  // namespace appweave
