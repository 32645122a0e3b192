// A stand-in for the IK library's stage kinematics in the solver tests: the soft two-bone step
// blends the proposed point toward the stage's target by its weight, the chain pass returns the
// wrist it was given as both points with weights (1, 1), and the curve presets are the defaults.
#pragma once

#include <memory>
#include <vector>

#include "app/solver_gen1/StageKinematics.h"

namespace appweave::test_support {

class ChainPassDouble : public IChainPassData {
 public:
  engine::Vector2 Pair() const override { return {0.5f, 0.25f}; }
  int applied = 0;
};

class StageKinematicsDouble : public IStageKinematics {
 public:
  engine::Vector3 SolveSoftTwoBone(engine::Vector3, engine::Vector3 b, engine::Vector3 target, float weight, float,
                                   float) const override {
    return b + (target - b) * weight;
  }
  std::shared_ptr<IChainPassData> BuildChainPass(std::span<const engine::Vector3>, std::span<const engine::Quaternion>,
                                                 int32_t, int32_t, engine::Vector3) const override {
    return std::make_shared<ChainPassDouble>();
  }
  void ApplyRotations(IChainPassData& shape, std::span<const engine::Vector3>,
                      std::span<const engine::Quaternion>) const override {
    ++static_cast<ChainPassDouble&>(shape).applied;
  }
  ChainPassResultA SolveChains(const StageLimbRecord&, engine::Vector3 wrist, const ChainSolveInputA&) const override {
    return ChainPassResultA{wrist, wrist, {1.0f, 1.0f}, 1.0f, nullptr};
  }
  engine::Vector2 WeightedPow(const ChainPassResultA& result, float) const override { return result.pair; }
  engine::Vector3 LerpPoint(const ChainPassResultA&, engine::Vector3 point, engine::Vector2) const override {
    return point;
  }
  ProfileCurveSet CopyKeys(const ProfileCurveSet& curves, engine::Vector2, engine::Vector2) const override {
    return curves;
  }
  ProfileCurveSet CreateAlternatePreset() const override { return ProfileCurveSet{}; }
};

}  // namespace appweave::test_support
