/*
 * Builds, repairs, copies, compares and prints the second generation's solver data, leaving the
 * parts common to both generations to shared templates and handling the hand record here. Clone
 * and Differs run EnsureDefaults first, so they may fill gaps in the objects they are given. The
 * two row methods are const and repair nothing, so call EnsureDefaults beforehand on data that may
 * have gaps.
 */
#include "app/pose/SolverDataC2.h"

namespace appweave {

using namespace solver_data;

std::shared_ptr<SolverDataC2> SolverDataC2::CreateDefault() {
  auto data = std::make_shared<SolverDataC2>();
  CreateCommonDefaults<2>(*data);
  data->Hands = SolverDataC2HandShape::CreateDefault();
  return data;
}

void SolverDataC2::EnsureDefaults() {
  RepairCommonParts<2>(*this);
  // Constructor values differ from CreateDefault's: a Hands created here has twist keeps of 0, not
  // 1, and rest blends off.
  if (!Hands) Hands = std::make_shared<SolverDataC2HandShape>();
  Hands->Repair();
}

void SolverDataC2::ResizeTrunkOffsets(int32_t trunkBoneCount) {
  if (!Offsets) Offsets = std::make_shared<SolverDataC2LimbState>();
  Offsets->ResizeTrunkOffsets(trunkBoneCount);
}

std::shared_ptr<SolverDataC2> SolverDataC2::Clone() {
  EnsureDefaults();
  auto copy = std::make_shared<SolverDataC2>();
  CloneCommonParts(*this, *copy);
  return copy;
}

bool SolverDataC2::Differs(SolverDataC2* other) {
  // A null other returns before either side is repaired.
  if (other == nullptr) return true;
  EnsureDefaults();
  other->EnsureDefaults();
  return CommonPartsDiffer(*this, *other);
}

SolverDataTextRows SolverDataC2::ToTextRows() const {
  SolverDataTextRows rows;
  rows.TransformRow = TransformRow(Require(Transform, "transform"));
  rows.LegARow = LegRow(LimbParams(Limbs, 0));
  rows.LegBRow = LegRow(LimbParams(Limbs, 1));
  const SolverDataC2Scalar2& twist = Require(ArmTwist, "arm twist");
  const SolverDataC2HandShape& hands = Require(Hands, "hands");
  // Captures by reference, which is fine because the lambda is only called inside this method.
  auto armRow = [&](size_t limb, const HandSide& side) {
    const SolverDataC2Params& p = LimbParams(Limbs, limb);
    std::vector<std::string> row;
    AppendParams(row, p);
    // The fourth extra value comes before the third.
    for (float extra : {p.ExtraValue1, p.ExtraValue2, p.ExtraValue4, p.ExtraValue3, p.ExtraValue5,
                        p.ExtraValue6, p.ExtraValue7}) {
      row.push_back(Text(extra));
    }
    AppendHandSide(row, side);
    return row;
  };
  // Limbs 2 and 3 are ArmA and ArmB, following the two legs at 0 and 1.
  rows.ArmARow = armRow(2, {twist.twistWeightA, hands.firstFingerTwistKeepA, hands.fingerRestBlendA,
                            hands.spreadStrengthA, hands.curlA});
  rows.ArmBRow = armRow(3, {twist.twistWeightB, hands.firstFingerTwistKeepB, hands.fingerRestBlendB,
                            hands.spreadStrengthB, hands.curlB});
  return rows;
}

SolverDataOffsetRows SolverDataC2::ToOffsetRows() const { return OffsetRows<2>(*this); }

}  // namespace appweave
