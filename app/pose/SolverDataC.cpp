/*
 * Creates, repairs, copies, compares and lists the solver's tuning data, a root of shared parts
 * that may be missing. EnsureDefaults fills the gaps; both Clone overloads and Differs call it
 * themselves, while the row methods do not, so incomplete data has to be repaired before they are
 * used. A new part held directly by this root needs a line in CreateDefault, EnsureDefaults,
 * CopyParts and Differs alike, or it stays null, drops out of copies or is ignored in comparisons.
 */
#include "app/pose/SolverDataC.h"

namespace appweave {

using namespace solver_data;

std::string ContactModeName(LimbContactMode mode) {
  switch (mode) {
    case LimbContactMode::None:
      return "None";
    case LimbContactMode::Floor:
      return "Floor";
    case LimbContactMode::Reach:
      return "Reach";
  }
  // A value that matches no case is written as its number, so the text still tells it apart.
  return std::to_string(static_cast<int32_t>(mode));
}

std::shared_ptr<SolverDataC> SolverDataC::CreateDefault() {
  auto data = std::make_shared<SolverDataC>();
  CreateCommonDefaults<1>(*data);
  // Hands comes from its own factory here, whereas EnsureDefaults gives a missing one its
  // constructor values and then repairs it.
  data->Hands = HandShapeOptions::CreateDefault();
  data->Profile = std::make_shared<ProfileCurveSet>();
  data->ChainStage = std::make_shared<SolverDataCChainStage>();
  data->Stance = std::make_shared<SolverDataCStance>();
  data->SpringStage = std::make_shared<SolverDataCSpringStage>();
  return data;
}

void SolverDataC::EnsureDefaults() {
  RepairCommonParts<1>(*this);
  if (!Hands) Hands = std::make_shared<HandShapeOptions>();
  // Has to follow the null test, and so runs on a newly made Hands as well as on an existing one.
  Hands->Repair();
  if (!Profile) Profile = std::make_shared<ProfileCurveSet>();
  if (!ChainStage) ChainStage = std::make_shared<SolverDataCChainStage>();
  if (!Stance) Stance = std::make_shared<SolverDataCStance>();
  if (!SpringStage) SpringStage = std::make_shared<SolverDataCSpringStage>();
}

void SolverDataC::ResizeTrunkOffsets(int32_t trunkBoneCount) {
  if (!Offsets) Offsets = std::make_shared<SolverDataCLimbState>();
  Offsets->ResizeTrunkOffsets(trunkBoneCount);
}

std::shared_ptr<SolverDataC> SolverDataC::CopyParts() const {
  auto copy = std::make_shared<SolverDataC>();
  CloneCommonParts(*this, *copy);
  copy->Profile = ClonePart(Profile);
  copy->ChainStage = ClonePart(ChainStage);
  copy->Stance = ClonePart(Stance);
  copy->SpringStage = ClonePart(SpringStage);
  return copy;
}

std::shared_ptr<SolverDataC> SolverDataC::Clone() {
  EnsureDefaults();
  return CopyParts();
}

std::shared_ptr<ISolverDataC> SolverDataC::Clone() const {
  auto copy = CopyParts();
  // This root is const, so the copy is repaired instead; CopyParts therefore has to cope with
  // missing parts.
  copy->EnsureDefaults();
  return copy;
}

bool SolverDataC::Differs(SolverDataC* other) {
  if (other == nullptr) return true;
  // Repairing first makes a missing part count as one with default values rather than as a
  // difference.
  EnsureDefaults();
  other->EnsureDefaults();
  return CommonPartsDiffer(*this, *other) || PartDiffers(Profile, other->Profile) ||
         PartDiffers(ChainStage, other->ChainStage) || PartDiffers(Stance, other->Stance) ||
         PartDiffers(SpringStage, other->SpringStage);
}

SolverDataTextRows SolverDataC::ToTextRows() const {
  SolverDataTextRows rows;
  rows.TransformRow = TransformRow(Require(Transform, "transform"));
  rows.LegARow = LegRow(LimbParams(Limbs, 0));
  rows.LegBRow = LegRow(LimbParams(Limbs, 1));
  const ArmTwistWeights& twist = Require(ArmTwist, "arm twist");
  const HandShapeOptions& hands = Require(Hands, "hands");
  auto armRow = [&](size_t limb, const HandSide& side, float swingKeep) {
    std::vector<std::string> row;
    AppendParams(row, LimbParams(Limbs, limb));
    AppendHandSide(row, side);
    row.push_back(Text(swingKeep));
    return row;
  };
  // The braces fill HandSide by position, so the values must keep its member order; swapping two
  // of the same type would still compile.
  rows.ArmARow = armRow(2,
                        {twist.twistWeightA, hands.firstFingerTwistKeepA, hands.fingerRestBlendA,
                         hands.spreadStrengthA, hands.curlA},
                        hands.firstFingerSwingKeepA);
  rows.ArmBRow = armRow(3,
                        {twist.twistWeightB, hands.firstFingerTwistKeepB, hands.fingerRestBlendB,
                         hands.spreadStrengthB, hands.curlB},
                        hands.firstFingerSwingKeepB);
  return rows;
}

SolverDataOffsetRows SolverDataC::ToOffsetRows() const { return OffsetRows<1>(*this); }

}  // namespace appweave
