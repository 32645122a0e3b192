#pragma once
// SpringStageA: an optional stage of the first-generation body solver for the two arms. Every frame
// it predicts, per arm, a wrist target in the target rig's space and a weight in [0, 1]: the point
// carries over where the source hand is relative to each leg's hip and knee, and the weight is 1
// while the source hand is within 0.28 source leg lengths of a knee, falling to 0 over a band that
// widens with the hand's approach speed and with the disagreement of two predictions; it is
// smoothed by a critically damped spring. The arm states solve toward the point through SolveLimb
// (the IK library's soft two-bone step); the chain stage reads the same values.
//
// Created by the body solver when the solver data's chain and spring options are on and CanRun
// accepts the target rig; Run before the chain stage each frame. Coincident knees or a zero leg
// place the hand at the first knee's response instead of dividing by zero. Main thread.

#include <array>
#include <cstdint>

#include "app/avatar/RigProfileBase.h"
#include "app/pose/LimbEndAim.h"
#include "app/pose/LimbStageLinks.h"
#include "app/pose/PoseHierarchy.h"
#include "app/pose/SolverDataHands.h"
#include "app/solver_gen1/StageKinematics.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

struct SpringSideA {
  int32_t sourceUpper = 0, sourceEnd = 0;
  LimbEndAim sourceParentLink;
  int32_t targetUpper = 0, targetEnd = 0;
  LimbEndAim targetParentLink;
  float sourceLength = 0.0f, targetLength = 0.0f;
  float targetUpperLength = 0.0f, targetLowerLength = 0.0f;
  float sourceRadius = 0.0f, targetRadius = 0.0f;
};

class SpringStageA final : public ISpringStageTargets {
 public:
  // Arms 4 and 5 and legs 1 and 2 each have a chain start and at least one joint before the chain end.
  static bool CanRun(const RigProfileBase& target);
  // Profiles and kinematics must outlive the stage.
  SpringStageA(const RigProfileBase& source, const RigProfileBase& target, const SolverDataCSpringStage& options,
               const IStageKinematics& kinematics);

  void Run(const PoseHierarchy& pose, const PoseHierarchy& work, float dt);
  // The soft two-bone step for arm 4 or 5 toward its target and weight (IndexError otherwise).
  engine::Vector3 SolveLimb(int32_t limbType, engine::Vector3 upper, engine::Vector3 proposed) const override;
  float GetWeight(int32_t limbType) const { return weights_[Side(limbType)]; }
  engine::Vector3 GetTarget(int32_t limbType) const { return targets_[Side(limbType)]; }
  float GetUpperLength(int32_t limbType) const { return sides_[Side(limbType)].targetUpperLength; }
  float GetLowerLength(int32_t limbType) const { return sides_[Side(limbType)].targetLowerLength; }
  void Clear();

  // (x + sqrt(x^2 + 0.0025)) / 2: a smooth max(x, 0) with softness 0.05.
  static float SoftPositive(float x);
  static float BoneDistance(const RigProfileBase& profile, int32_t a, int32_t b);

  const SpringSideA& SideRecord(int32_t limbType) const { return sides_[Side(limbType)]; }
  float Scale() const { return scale_; }
  bool HasRun() const { return hasRun_; }

 private:
  static size_t Side(int32_t limbType);
  // Weight and point of arm j's response relative to leg a.
  std::pair<float, engine::Vector3> ReferenceResponse(size_t j, size_t a, const PoseHierarchy& pose,
                                                      const PoseHierarchy& work, engine::Vector3 P1,
                                                      engine::Vector3 V2, engine::Vector3 P3, float dt);

  const IStageKinematics& kinematics_;
  std::array<SpringSideA, 2> sides_;
  std::array<int32_t, 2> sourceLegUpper_{}, sourceLegMiddle_{}, targetLegUpper_{}, targetLegMiddle_{};
  float sourceLegLength_ = 0.0f;
  float scale_ = 1.0f;
  std::array<float, 2> weights_{}, smoothedWeights_{}, weightVelocities_{};
  std::array<std::array<float, 2>, 2> lastDistance_{}, approachSpeed_{};
  bool hasRun_ = false;
  std::array<engine::Vector3, 2> targets_{};
};

}  // namespace appweave
