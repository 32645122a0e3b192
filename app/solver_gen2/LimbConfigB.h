// `LimbConfigB`: the second-generation solver's record of one limb (one joint type) between the
// source profile (the tables profile, whose bones the input pose describes) and the target
// profile (the plain profile, whose bones the working pose describes).
//
// BuildChains binds it once per solver initialisation: the two slots, the depth along the source
// chain of every target entry's keypoint and, for a finger, its rest frame (bend axes, fingertip,
// summed rest bend) measured on the finger pose table. ApplySolverData copies the forearm and
// finger parts of the solver data. Every frame SolveLimb (LimbConfigBSolve.cpp) transfers the
// limb's motion from the input pose onto the working pose; the finger frame solve and the rotation
// utilities are in LimbConfigBFinger.cpp.
//
// A record that cannot be solved safely is skipped every frame with a warning, as an empty slot
// is skipped silently: a finger whose source chain has other than three joints, or a target entry
// whose keypoint has no place on the source chain (depth -1, or past the chain's end).
//
// Threads: construction, BuildChains and ApplySolverData on the thread that sets the solver up;
// SolveLimb on a pool thread, one call per record at a time, writing only its own bones (see
// LimbPassB). The profiles outlive the record; it keeps their rest poses alive.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/pose/JointSlot.h"
#include "app/pose/PoseHierarchy.h"
#include "app/pose/SolverDataC2.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class RigProfilePlainB;
class RigProfileTablesB;

class LimbConfigB {
 public:
  // The rebuilt finger of SolveFingerFrame: three local rotations and the two bend angles.
  struct FingerFrame {
    engine::Quaternion q0;
    engine::Quaternion q1;
    engine::Quaternion q2;
    float alpha = 0.0f;  // degrees, at the middle joint
    float beta = 0.0f;   // degrees, at the last joint
  };

  explicit LimbConfigB(int32_t limbType);

  // Binds and sets the record up from both profiles (bound, with a slot of the limb type): an
  // empty slot on either side leaves the record built but unbound (it is skipped); otherwise the
  // entry depths and, for a finger of three joints, the finger rest frame. Always true.
  bool BuildChains(const RigProfileTablesB& source, const RigProfilePlainB& target);
  // Copies the forearm and hand parts of data (both must be present: ArgumentMissingError); the
  // hand part's gain arrays are repaired to four values, as the data's own repair does.
  void ApplySolverData(const SolverDataC2& data);
  // The per-frame transfer of the limb from inputPose (indexed like the source profile) onto
  // workPose (indexed like the target profile, normally a copy of its rest pose). Writes the local
  // matrices of the target bones of this limb in workPose (their globals are left to the caller)
  // and, for arms and fingers, first corrects this limb's own source bones in inputPose.
  void SolveLimb(PoseHierarchy& inputPose, PoseHierarchy& workPose);

  // The finger rebuilt as a planar chain from the joint positions of pose (source indexing): the
  // bend plane of joints s[0..2] and the fingertip, the bends at the middle and last joint, and
  // the root rotation that puts the rebuilt finger on the tip direction and in the plane. Needs a
  // three-joint source chain. Reads pose and the source rest pose.
  FingerFrame SolveFingerFrame(const PoseHierarchy& pose) const;

  // joint j of the source chain: its local rotation in pose becomes q (or the slerp from it toward
  // q by w), keeping the local translation and lossy scale; globals are not recomputed.
  void SetJointRotation(int32_t j, PoseHierarchy& pose, engine::Quaternion q) const;
  void BlendJointRotation(int32_t j, PoseHierarchy& pose, float w, engine::Quaternion q) const;

  // ---- joint types ----
  static bool IsFingerType(int32_t type) { return type >= 7 && type <= 16; }
  static bool IsFirstHandFingerType(int32_t type) { return type >= 7 && type <= 11; }
  static bool IsThumbType(int32_t type) { return type == 7 || type == 12; }
  // (type - 7) mod 5 for types 7-16 (0 the thumb ... 4 the little finger); -1 otherwise.
  static int32_t FingerIndexOf(int32_t type) { return IsFingerType(type) ? (type - 7) % 5 : -1; }

  // ---- rotation math (LimbConfigBFinger.cpp) ----
  // The turn about the axis from a toward e that brings c into the plane through a containing
  // that axis and perpendicular to n, the smaller of the two turns. Logs a warning and returns
  // the identity when e coincides with a or n is parallel to the axis (or zero); the identity
  // without a warning when c lies on the axis.
  static engine::Quaternion AimFrame(engine::Vector3 a, engine::Vector3 c, engine::Vector3 e, engine::Vector3 n);
  // The point form: c turned by AimFrame (c itself in the degenerate cases).
  static engine::Vector3 AimPoint(engine::Vector3 a, engine::Vector3 c, engine::Vector3 e, engine::Vector3 n);
  // The twist of q about axis, normalised, with w >= 0 (q and -q give the same); the identity for
  // a zero axis or a twist of no length.
  static engine::Quaternion ExtractTwistCanonical(engine::Quaternion q, engine::Vector3 axis);
  // The twist of q about axis without normalising q or fixing its sign.
  static engine::Quaternion ExtractTwist(engine::Quaternion q, engine::Vector3 axis);
  // q * inverse(canonical twist), normalised: swing * twist gives q back for a unit q.
  static engine::Quaternion ExtractSwing(engine::Quaternion q, engine::Vector3 axis);
  // 1 - (1 - x)³, x not clamped.
  static float EaseOutCubic(float x);
  // Every element r becomes q * r.
  static void PremultiplyAll(std::vector<engine::Quaternion>& rotations, engine::Quaternion q);
  // TRS(translation of m, AngleAxis(angle, axis) * rotation of m, lossy scale of m).
  static engine::Matrix4x4 RotateMatrix(float angleDegrees, engine::Vector3 axis, const engine::Matrix4x4& m);
  // inverse(stored) * r; stored becomes r.
  static engine::Quaternion TakeRotationDelta(engine::Quaternion& stored, engine::Quaternion r);

  // ---- state ----
  int32_t LimbType() const { return limbType_; }
  bool Built() const { return built_; }
  void SetBuilt(bool value) { built_ = value; }
  // True when the record is bound but cannot be solved (see the class comment).
  bool Skipped() const { return !skipWarning_.empty(); }
  const std::shared_ptr<JointSlot>& SourceSlot() const { return sourceSlot_; }
  const std::shared_ptr<JointSlot>& TargetSlot() const { return targetSlot_; }
  // The profiles of the last binding; null for an unbound record.
  const RigProfileTablesB* SourceProfile() const { return sourceProfile_; }
  const RigProfilePlainB* TargetProfile() const { return targetProfile_; }
  const std::vector<int32_t>& EntryDepths() const { return entryDepths_; }
  const SolverDataC2Scalar2& GetForearmBlend() const { return forearmBlend_; }
  const SolverDataC2HandShape& GetFingerCurve() const { return fingerCurve_; }
  engine::Vector3 TipOffset() const { return tipOffset_; }
  const std::vector<engine::Vector3>& RestBendAxes() const { return restBendAxes_; }
  const std::vector<engine::Vector3>& JointBendAxes() const { return jointBendAxes_; }
  float RestBendSum() const { return restBendSum_; }
  const std::vector<engine::Quaternion>& DeltaRotations() const { return deltaRotations_; }

 private:
  void BuildFingerFrame(const RigProfileTablesB& source);
  void ForearmBlendStep(PoseHierarchy& inputPose) const;
  void FrameResolveStep(PoseHierarchy& inputPose) const;
  void RootBendStep(PoseHierarchy& inputPose) const;
  void CurlStep(PoseHierarchy& inputPose);
  void Skip(std::string reason);

  int32_t limbType_;
  std::shared_ptr<JointSlot> sourceSlot_;
  std::shared_ptr<JointSlot> targetSlot_;
  const RigProfileTablesB* sourceProfile_ = nullptr;
  const RigProfilePlainB* targetProfile_ = nullptr;
  std::vector<int32_t> entryDepths_;
  // The forearm blend weights of arms 4 and 5 (twistWeightA, twistWeightB).
  SolverDataC2Scalar2 forearmBlend_;
  // The finger shaping of hand A (types 7-11) and B (12-16): the thumb root weight
  // (firstFingerTwistKeep), the frame re-solve switch (fingerRestBlend), the curl weight
  // (spreadStrength) and the root bend gains of the index to little finger (curl, four values).
  SolverDataC2HandShape fingerCurve_;
  bool built_ = false;
  engine::Vector3 tipOffset_ = engine::Vector3::zero;
  std::vector<engine::Vector3> restBendAxes_;
  std::vector<engine::Vector3> jointBendAxes_;
  float restBendSum_ = 0.0f;
  std::vector<engine::Quaternion> sourceRestRotations_;
  std::vector<engine::Quaternion> sourceCurrentRotations_;
  std::vector<engine::Quaternion> targetRestRotations_;
  std::vector<engine::Quaternion> deltaRotations_;
  std::vector<engine::Quaternion> curlTargets_;
  // Taken at build: the two rest poses (kept alive), the parents of both chains' first bones and
  // the source chain's bones.
  std::shared_ptr<const PoseHierarchy> sourceRest_;
  std::shared_ptr<const PoseHierarchy> targetRest_;
  int32_t sourceParent_ = -1;
  int32_t targetParent_ = -1;
  // The warning logged by every solve of a skipped record; empty for a solvable one.
  std::string skipWarning_;
};

}  // namespace appweave
