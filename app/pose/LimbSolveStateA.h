#pragma once
// LimbSolveStateA: the first-generation body solver's state of one main limb (LegA, LegB, ArmA,
// ArmB). Init measures the source (tables) and target (plain) rest poses once: segment lengths,
// root heights and their ratio, hip width, foot length and the split of the leg chain, so that the
// per-frame steps can map source motion into the target's proportions. Between frames it carries the
// foot-plant state of the leg pass, the last limb direction and the smoothed bend axes.
//
// Per-frame steps (main thread, after the parallel limb records): SolveStep turns the source limb
// into an end target; BlendToTransform pulls a target toward an engine transform; SolveChain /
// SolveWithOwnState re-solve the target chain of the working pose toward a target; SolveLeg keeps
// a still foot planted. Poses: the input pose is indexed like the source profile, the working pose
// like the target profile; a bone's position is its global translation (the origin for -1).
//
// Plain state record: the steps read and write the public fields below; the body solver reads the
// leg flags and FloorDepth.

#include <cstdint>
#include <memory>
#include <vector>

#include "app/avatar/RigProfilePlain.h"
#include "app/avatar/RigProfileTables.h"
#include "app/avatar/RigValidationIssue.h"
#include "app/pose/ChainSolveList.h"
#include "app/pose/LimbStageLinks.h"
#include "app/pose/PoseHierarchy.h"
#include "app/pose/SolverDataHands.h"
#include "app/pose/SolverOptionsA.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

// Bend-axis smoothing of one chain-solve caller.
struct BendAxisState {
  engine::Vector3 SmoothedAxis;  // unit or zero
  engine::Vector3 StableAxis;    // last axis accepted while the bend was clear
  bool HasAxis = false;
  bool Confident = false;  // hysteresis: the bend is clear enough to trust the measured axis

  void Clear() { *this = BendAxisState{}; }
};

class LimbSolveStateA {
 public:
  explicit LimbSolveStateA(int32_t limbType);

  // Measures both rest poses. False only when the target has no trunk bones. An unusable target
  // chain (fewer than two bones or no chain start/end) or a source slot without chain start or end
  // leaves the state invalid (the latter with an issue). A source root at height 0, a zero source
  // limb or a zero source foot add an issue and switch off the correction that would divide by it.
  bool Init(RigProfileTables& source, RigProfilePlain& target, std::vector<RigValidationIssue>& issues);
  // Clears the per-frame state (plant, directions, bend axes); measurements stay.
  void Reset();
  // Options from the limb's data record; legs get a chain tolerance of 0.0001.
  void ApplyOptions(const SolverDataCParams& params);

  // The end target of the frame: position and the current end-bone rotation. Neutral (origin,
  // identity) when invalid, disabled or suspended. Updates LastDirection.
  void SolveStep(const PoseHierarchy& input, const PoseHierarchy& working, engine::Vector3& position,
                 engine::Quaternion& rotation);
  // Pulls position and rotation toward the options' target transform by its weight.
  void BlendToTransform(engine::Vector3& position, engine::Quaternion& rotation) const;
  // Re-solves the target chain of working so its end reaches (position, rotation); axis: the
  // bend-axis state to smooth with (null: BendAxis). Updates FloorDepth. dt in seconds.
  void SolveChain(const PoseHierarchy& input, PoseHierarchy& working, BendAxisState* axis, float dt,
                  engine::Vector3 position, engine::Quaternion rotation);
  void SolveWithOwnState(const PoseHierarchy& input, PoseHierarchy& working, float dt,
                         engine::Vector3 position, engine::Quaternion rotation) {
    SolveChain(input, working, &BendAxis, dt, position, rotation);
  }
  // The leg plant pass (legs with plant tuning only).
  void SolveLeg(const PoseHierarchy& input, PoseHierarchy& working, float dt);
  // The end point of the foot (the toe, else the given end bone) with its rotation and the foot's
  // frame in the toe's frame.
  void ComputeToeFrame(const PoseHierarchy& working, engine::Vector3 endPosition, engine::Quaternion endRotation,
                       const engine::Matrix4x4& endGlobal, engine::Vector3& point, engine::Quaternion& pointRotation,
                       engine::Matrix4x4& endToFoot) const;
  // The plant state machine for the tracked end point p.
  void UpdateFootPlant(engine::Vector3 p, float dt, bool grounded);
  // A unit local bend axis smoothed over time, or zero (start a, middle k, end e of the source limb).
  engine::Vector3 SmoothBendAxis(engine::Vector3 a, engine::Vector3 k, engine::Vector3 e, BendAxisState& state,
                                 float dt, engine::Vector3 measured) const;
  engine::Vector3 DefaultBendAxis() const;
  // Start-to-end distance of the two-part chain for an interior angle in degrees.
  float ReachAtAngle(float angleDeg) const;

  bool IsEnabled() const { return Options.Enabled; }
  bool IsActive() const { return Valid && Options.Enabled; }
  LimbContactMode GetContactMode() const { return Options.ContactMode; }
  int32_t GetModeCode() const { return static_cast<int32_t>(Options.ContactMode); }
  bool HasTargetTransform() const { return static_cast<bool>(Options.TargetTransform); }
  // Legs: the target's toe bone of this leg, else TargetEndBone; other limbs -1.
  int32_t GetEndBoneIndex() const;

  int32_t LimbType;
  SolverOptionsA Options;
  int32_t SourceUpperBone = 0, SourceEndBone = 0, TargetUpperBone = 0, TargetEndBone = 0;
  std::shared_ptr<IJointSlot> SourceSlot, TargetSlot;
  engine::Vector3 SourceRootGround, TargetRootGround;
  float SourceRootHeight = 0.0f, TargetRootHeight = 0.0f;
  float RootHeightRatio = 0.0f;  // 1 when the source root height is 0
  RigProfileTables* SourceProfile = nullptr;
  RigProfilePlain* TargetProfile = nullptr;
  float SourceLimbLength = 0.0f, TargetLimbLength = 0.0f;
  // Target / source limb length; 1 when the source limb has no length.
  float LimbLengthRatio = 1.0f;
  float UpperChainLength = 0.0f, LowerChainLength = 0.0f;
  const IChainStageTargets* ChainStage = nullptr;
  const ISpringStageTargets* SpringStage = nullptr;
  std::shared_ptr<const SolverDataCStance> StanceSource;
  float HipWidthMargin = 0.0f;
  int32_t OppositeUpperBone = 0;
  int32_t SourceToeBone = 0;
  float SourceFootLength = 0.0f;
  ChainSolveList ChainSolve;
  std::vector<engine::Matrix4x4> ChainMatrices;
  engine::Vector3 LastDirection{0.0f, 0.0f, 1.0f};
  float FloorDepth = 0.0f;
  bool PlantCandidate = false;
  bool Planted = false;
  engine::Vector3 PlantOutput, PlantOutputVelocity, PlantAnchor, PreviousEndPoint;
  engine::Vector3 SpringOffset, SpringOffsetVelocity;
  float StillMinHeight = 0.0f;
  bool StillPhase = false;
  bool FirstFrame = false;
  engine::Vector3 RestDirection;
  float TargetEndHeight = 0.0f;
  bool Valid = false;
  bool Initialised = false;
  bool Suspended = false;
  // The source foot (toe bone and a foot length) exists, so the stance push can run.
  bool HasSourceFoot = false;
  BendAxisState BendAxis;
  BendAxisState PlantBendAxis;

 private:
  bool IsLeg() const { return LimbType == 1 || LimbType == 2; }
  void AddIssue(std::vector<RigValidationIssue>& issues, const char* text) const;
  const PoseHierarchy* sourceRest_ = nullptr;
  const PoseHierarchy* targetRest_ = nullptr;
};

}  // namespace appweave
