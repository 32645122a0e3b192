// `IkStageKinematics`: this library's implementation of the first-generation solver stages' seam
// (app/solver_gen1/StageKinematics.h): the soft two-bone step of the spring stage, and for the chain
// stage the body chains (ChainPassSet), the torso-relative hand placement (HandPlacement), its pass
// weights and blended point (EaseMath) and the profile presets (ProfilePresets).
//
// The stage's records carry body chains as IChainPassData: the chains made here, whose pair is
// (chain length, extension length). A chain pass result keeps the whole HandPlacementResult as its
// data (the weights and the blend read its two passes); its first point is the blended point, its
// result point the reach point, its pair (normalised distance, far weight), its scalar the shape
// blend. InstallStageKinematics puts one in the seam at start-up. Main thread.
#pragma once

#include <memory>
#include <span>
#include <utility>

#include "app/ik/ChainPassData.h"
#include "app/ik/HandPlacementResult.h"
#include "app/solver_gen1/StageKinematics.h"

namespace appweave {

// A body chain as the chain stage holds it.
class ChainPassShape final : public IChainPassData {
 public:
  explicit ChainPassShape(ChainPassData chain) : chain_(std::move(chain)) {}
  // (Length, ExtensionLength).
  engine::Vector2 Pair() const override { return {chain_.Length(), chain_.ExtensionLength()}; }
  ChainPassData& Chain() { return chain_; }
  const ChainPassData& Chain() const { return chain_; }

 private:
  ChainPassData chain_;
};

class IkStageKinematics final : public IStageKinematics {
 public:
  engine::Vector3 SolveSoftTwoBone(engine::Vector3 a, engine::Vector3 b, engine::Vector3 target, float weight,
                                   float upperLength, float lowerLength) const override;
  // lastTrunkIndex is the split joint; the unnamed int is not used (the stage passes 0).
  std::shared_ptr<IChainPassData> BuildChainPass(std::span<const engine::Vector3> positions,
                                                 std::span<const engine::Quaternion> rotations, int32_t lastTrunkIndex,
                                                 int32_t unused, engine::Vector3 wristSpan) const override;
  // Throws InvalidOperationError for a shape this library did not build.
  void ApplyRotations(IChainPassData& shape, std::span<const engine::Vector3> positions,
                      std::span<const engine::Quaternion> rotations) const override;
  ChainPassResultA SolveChains(const StageLimbRecord& record, engine::Vector3 wrist,
                               const ChainSolveInputA& input) const override;
  engine::Vector2 WeightedPow(const ChainPassResultA& result, float scalar) const override;
  engine::Vector3 LerpPoint(const ChainPassResultA& result, engine::Vector3 point,
                            engine::Vector2 weights) const override;
  ProfileCurveSet CopyKeys(const ProfileCurveSet& curves, engine::Vector2 from, engine::Vector2 to) const override;
  ProfileCurveSet CreateAlternatePreset() const override;

  // The placement input of a stage's per-arm input (the fields in the same order).
  static HandPlacementInput ToPlacementInput(const ChainSolveInputA& input);
};

// Installs an IkStageKinematics in StageKinematicsSeam (replacing any earlier one).
void InstallStageKinematics();

}  // namespace appweave
