#pragma once
// ChainStageA: the second optional stage of the first-generation body solver for the two arms. Each
// frame it computes a wrist target per arm from the source trunk-and-head chain, the source arm and
// the spring stage's prediction: it hands them to the IK library's chain pass, blends the pass's
// result with two smoothed weights, and lets the target follow with a speed limit that grows with
// how fast the source wrist moves. It also tracks, with hysteresis, whether the source arm moves
// fast. The arm states read the point through SolveLimb / GetTarget.
//
// Created by the body solver when the chain options are on and CanRun accepts the target rig; Run
// after the spring stage each frame. Main thread.

#include <array>
#include <cstdint>
#include <vector>

#include "app/avatar/RigProfileBase.h"
#include "app/pose/LimbEndAim.h"
#include "app/pose/LimbStageLinks.h"
#include "app/pose/PoseHierarchy.h"
#include "app/solver_gen1/SpringStageA.h"
#include "app/solver_gen1/StageKinematics.h"
#include "platform/engine/math/Vector2.h"

namespace appweave {

struct ChainSideA {
  int32_t sourceUpper = 0, sourceEnd = 0, targetUpper = 0, targetEnd = 0;
  float sourceLength = 0.0f, targetLength = 0.0f;
  LimbEndAim sourceParentLink;
  LimbEndAim targetParentLink;
  float sourceRadius = 0.0f, targetRadius = 0.0f;
};

struct ChainArmResultA {
  engine::Vector3 targetEnd;
  engine::Vector3 sourceEnd;
  ChainSolveInputA input;
  engine::Vector3 firstPoint;
  engine::Vector3 resultPoint;
  engine::Vector2 pair;
  float scalar = 0.0f;
  ChainPassResultA pass;
  engine::Vector3 finalPoint;
  engine::Vector3 sourceParentOffset;
  engine::Vector3 targetParentOffset;
};

class ChainStageA final : public IChainStageTargets {
 public:
  struct Options {
    bool trackSpeed = true;
    engine::Vector2 presetPair = IStageKinematics::kPresetPair;
    float blend = 0.35f;
    float radiusFactor = 0.37f;
  };

  // Arms 4 and 5 with chain start before chain end; a trunk of two or more distinct bones and a head
  // bone; both parts of the trunk-and-head chain with length.
  static bool CanRun(const RigProfileBase& target);
  // Profiles and kinematics must outlive the stage.
  ChainStageA(const RigProfileBase& source, const RigProfileBase& target, const ProfileCurveSet& curves,
              const ProfileCurveSet& alternate, const Options& options, const IStageKinematics& kinematics);

  void Run(const PoseHierarchy& pose, const PoseHierarchy& work, const SpringStageA* spring, float dt);
  // The final target of arm 4 or 5 (IndexError otherwise).
  engine::Vector3 GetTarget(int32_t limbType) const;
  engine::Vector3 SolveLimb(int32_t limbType) const override { return GetTarget(limbType); }
  void Clear();

  bool FastFlag(int32_t limbType) const { return fastFlags_[Side(limbType)]; }
  float FastLevel(int32_t limbType) const { return fastLevel_[Side(limbType)]; }
  const ChainArmResultA& Result(int32_t limbType) const { return results_[Side(limbType)]; }
  const StageLimbRecord& LimbRecord() const { return limbRecord_; }

 private:
  static size_t Side(int32_t limbType);
  static std::vector<int32_t> TrunkAndHead(const RigProfileBase& profile);
  std::shared_ptr<IChainPassData> BuildChainShape(const RigProfileBase& profile, const std::vector<int32_t>& bones,
                                                  int32_t endA, int32_t endB) const;

  const IStageKinematics& kinematics_;
  StageLimbRecord limbRecord_;
  std::array<ChainSideA, 2> sides_;
  std::vector<int32_t> sourceChainBones_, targetChainBones_;
  std::vector<engine::Vector3> sourcePositions_, targetPositions_;
  std::vector<engine::Quaternion> sourceRotations_, targetRotations_;
  std::array<ChainArmResultA, 2> results_{};
  bool trackSpeed_;
  std::array<engine::Vector3, 2> lastArmVector_{};
  std::array<bool, 2> fastFlags_{};
  std::array<float, 2> fastLevel_{};
  bool hasRun_ = false;
  std::array<engine::Vector3, 2> followDelta_{}, lastWrist_{};
  std::array<float, 2> speedLevel_{};
  std::array<engine::Vector2, 2> blendWeights_{}, blendVelocities_{};
};

}  // namespace appweave
