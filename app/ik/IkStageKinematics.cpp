/*
 * Adapts the IK library's solvers to the stage kinematics interface, which passes chain shapes and
 * solve details around as opaque pointers. BuildChainPass makes a shape, ApplyRotations updates
 * it, and SolveChains reads the source and target shapes of a limb record. The result of
 * SolveChains carries the full placement, which WeightedPow and LerpPoint read back later. No
 * method stores anything in the object itself.
 */
#include "app/ik/IkStageKinematics.h"

#include "app/foundation/Errors.h"
#include "app/ik/ChainPassSet.h"
#include "app/ik/EaseMath.h"
#include "app/ik/HandPlacement.h"
#include "app/ik/ProfilePresets.h"
#include "app/ik/SoftTwoBoneIk.h"

namespace appweave {
namespace {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

// A null pointer and a shape of another class both make the cast yield null, so they end in the
// same error. The reference belongs to the shape, which must outlive its use.
const ChainPassData& ChainOf(const std::shared_ptr<IChainPassData>& shape) {
  const auto* ours = dynamic_cast<const ChainPassShape*>(shape.get());
  if (ours == nullptr) throw InvalidOperationError("stage kinematics: the chain shape was not built by the IK library");
  return ours->Chain();
}

// Only an empty pointer is caught; the static cast relies on the data being the placement that
// SolveChains stored.
const HandPlacementResult& PlacementOf(const ChainPassResultA& result) {
  if (!result.data) throw InvalidOperationError("stage kinematics: the chain pass result carries no placement");
  return *static_cast<const HandPlacementResult*>(result.data.get());
}

}  // namespace

Vector3 IkStageKinematics::SolveSoftTwoBone(Vector3 a, Vector3 b, Vector3 target, float weight, float upperLength,
                                            float lowerLength) const {
  return SoftTwoBoneIk::Solve(a, b, target, weight, upperLength, lowerLength);
}

std::shared_ptr<IChainPassData> IkStageKinematics::BuildChainPass(std::span<const Vector3> positions,
                                                                  std::span<const Quaternion> rotations,
                                                                  int32_t lastTrunkIndex, int32_t /*unused*/,
                                                                  Vector3 wristSpan) const {
  return std::make_shared<ChainPassShape>(ChainPassSet::Build(positions, rotations, lastTrunkIndex, wristSpan));
}

void IkStageKinematics::ApplyRotations(IChainPassData& shape, std::span<const Vector3> positions,
                                       std::span<const Quaternion> rotations) const {
  auto* ours = dynamic_cast<ChainPassShape*>(&shape);
  if (ours == nullptr) throw InvalidOperationError("stage kinematics: the chain shape was not built by the IK library");
  ChainPassSet::ApplyRotations(ours->Chain(), positions, rotations);
}

// The values are matched to the fields by position, so this order must follow the declaration of
// HandPlacementInput.
HandPlacementInput IkStageKinematics::ToPlacementInput(const ChainSolveInputA& input) {
  return {input.sourceUpper,  input.targetUpper,      input.sourceLength,      input.targetLength,
          input.fastLevel,    input.springTarget,     input.springWeight,      input.springUpperLength,
          input.springLowerLength, input.sourceOffset, input.targetOffset};
}

ChainPassResultA IkStageKinematics::SolveChains(const StageLimbRecord& record, Vector3 wrist,
                                                const ChainSolveInputA& input) const {
  StageLimbVolumes volumes(TorsoHeadVolume(ChainOf(record.source.shape), record.source.curves),
                           TorsoHeadVolume(ChainOf(record.target.shape), record.target.curves));
  // Must be set before the solve below, which takes the volumes as input.
  volumes.ReleaseScale = record.blend;
  // Held by shared pointer so that the placement outlives this call inside the result.
  auto placement = std::make_shared<HandPlacementResult>(HandPlacement::SolveChains(volumes, wrist, ToPlacementInput(input)));
  ChainPassResultA result;
  result.firstPoint = placement->BlendedPoint;
  result.resultPoint = placement->ReachPoint;
  result.pair = Vector2(placement->NormalizedDistance, placement->FarWeight);
  result.scalar = placement->ShapeBlend;
  // Moved last, because the lines above still read through this pointer and the move leaves it
  // null.
  result.data = std::move(placement);
  return result;
}

// Takes the torso pass before the head pass, the same order as in LerpPoint.
Vector2 IkStageKinematics::WeightedPow(const ChainPassResultA& result, float scalar) const {
  const HandPlacementResult& placement = PlacementOf(result);
  return EaseMath::BlendWeights(scalar, placement.TorsoPass, placement.HeadPass);
}

Vector3 IkStageKinematics::LerpPoint(const ChainPassResultA& result, Vector3 point, Vector2 weights) const {
  const HandPlacementResult& placement = PlacementOf(result);
  return EaseMath::LerpPoint(point, weights, placement.TorsoPass, placement.HeadPass);
}

// The dereference copies the scaled set into the return value, so the caller gets its own set, not
// a pointer.
ProfileCurveSet IkStageKinematics::CopyKeys(const ProfileCurveSet& curves, Vector2 from, Vector2 to) const {
  return *ProfilePresets::ScaledCopy(curves, from, to);
}

ProfileCurveSet IkStageKinematics::CreateAlternatePreset() const { return *ProfilePresets::CreateAlternate(); }

void InstallStageKinematics() { StageKinematicsSeam::Install(std::make_shared<IkStageKinematics>()); }

}  // namespace appweave
