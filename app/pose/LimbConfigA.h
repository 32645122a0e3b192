#pragma once
// LimbConfigA: the per-joint-type record of the first-generation body solver. It carries the motion
// of one joint chain of the source rig (the tables profile, whose pose arrives every frame) onto the
// chain of the same joint type of the target rig (the plain profile, whose working pose the solver
// builds): for every target bone it measures how the matching point of the source chain has turned
// away from the source rest pose, relative to the source chain's parent, and applies that change to
// the target bone's rest rotation.
//
// Before the transfer the arms pull the forearm's twist toward the upper arm's and the non-first
// fingers are shaped on the input pose (rest blend, curl, spread); the first finger of each hand
// weights its first bone's swing and twist.
//
// Life: constructed with its joint type, bound once by BuildChains, given its solver-data copies by
// ApplySolverData, then solved every frame by SolveLimb. Threads: the body solver runs SolveLimb for
// all records at once on pool threads against one input pose and one working pose; a record writes
// only its own target bones' locals, and (arms, fingers) its own source bones, so no lock is taken.
// Every other operation runs on the main thread.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/avatar/RigProfilePlain.h"
#include "app/avatar/RigProfileTables.h"
#include "app/pose/PoseHierarchy.h"
#include "app/pose/SolverDataHands.h"
#include "app/pose/SolverDataLimbParts.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class SolverDataC;

class LimbConfigA {
 public:
  // The roles of the five scratch rotation lists.
  enum WorkList {
    RestSource,     // per target entry: interpolated source rest rotation, vs the source parent's
    CurrentSource,  // per target entry: interpolated current source rotation, vs its parent's
    RestTarget,     // per target entry: target rest rotation vs the target chain parent, then the solved one
    Delta,          // per target entry: the change to transfer
    Spread,         // non-first fingers: per source bone, the spread target rotation
    kWorkListCount
  };

  explicit LimbConfigA(int32_t limbType);

  // Binds the record to the joint slot of its type in both profiles and precomputes the chain
  // depths and, for fingers, the rest directions, bend axes, tip offset and rest-correction axes.
  // Returns true (every completing path). A type with no bones in either profile only sets the
  // slots and is marked built. A finger whose source chain is not three bones long gets no finger
  // precomputation (a warning; its shaping is skipped every frame). A record whose depths do not fit
  // its source chain is built but transfers nothing (a warning). Main thread.
  bool BuildChains(RigProfileTables& tables, RigProfilePlain& plain);
  // Copies of the data's ArmTwist and Hands parts (ArgumentMissingError when either is missing).
  void ApplySolverData(const SolverDataC& data);
  // One frame: corrects the source pose (arms, fingers) and writes the local matrices of this
  // record's target bones in target. target's globals are left stale (the caller recomputes them
  // once after all records). Does nothing for a record that is not built or has an empty chain.
  // Arm and finger records need ApplySolverData first (InvalidOperationError otherwise).
  // source: indexed like the tables profile; target: like the plain profile.
  void SolveLimb(PoseHierarchy& source, PoseHierarchy& target);

  // Local rotation of the j-th source-chain bone in pose (translation and scale kept; no recompute).
  void SetJointLocalRotation(int j, PoseHierarchy& pose, engine::Quaternion rotation) const;
  // Its local rotation becomes Slerp(current, target, t). IndexError for j outside the chain.
  void BlendJointLocalRotation(int j, PoseHierarchy& pose, float t, engine::Quaternion target) const;
  // The finger rest correction of a three-bone source chain in pose P: the chain laid into its bend
  // plane, its two bends (degrees) measured, the rest pose re-bent by them and swung and twisted so
  // its tip lands on P's tip. Outputs the three local rotations and both bends. Needs a finger
  // record with its precomputation (IndexError otherwise). Reads only; any thread.
  void ComputeFingerRest(const PoseHierarchy& P, engine::Quaternion& q0, engine::Quaternion& q1,
                         engine::Quaternion& q2, float& bend1, float& bend2) const;

  // Joint-type predicates.
  static bool IsFingerType(int32_t t) { return t >= 7 && t <= 16; }
  static bool IsFirstHandFinger(int32_t t) { return t >= 7 && t <= 11; }
  static bool IsFirstFinger(int32_t t) { return t == 7 || t == 12; }
  static int32_t FingerIndex(int32_t t) { return IsFingerType(t) ? (t - 7) % 5 : -1; }

  int32_t LimbType() const { return limbType_; }
  bool IsBuilt() const { return isBuilt_; }
  void SetIsBuilt(bool value) { isBuilt_ = value; }
  const std::shared_ptr<IJointSlot>& TablesSlot() const { return tablesSlot_; }
  const std::shared_ptr<IJointSlot>& PlainSlot() const { return plainSlot_; }
  RigProfileTables* TablesProfile() const { return tablesProfile_; }
  RigProfilePlain* PlainProfile() const { return plainProfile_; }
  const std::vector<int32_t>& EntryDepths() const { return entryDepths_; }
  const std::shared_ptr<ArmTwistWeights>& DataPartA() const { return dataPartA_; }
  const std::shared_ptr<HandShapeOptions>& DataPartB() const { return dataPartB_; }
  engine::Vector3 TipOffset() const { return tipOffset_; }
  const std::vector<engine::Vector3>& EntryDirections() const { return entryDirections_; }
  const std::vector<engine::Vector3>& PlainRootDirections() const { return plainRootDirections_; }
  const std::vector<engine::Vector3>& PlainLocalDirections() const { return plainLocalDirections_; }
  const std::vector<engine::Vector3>& RestAxes() const { return restAxes_; }
  const std::vector<engine::Vector3>& BendAxes() const { return bendAxes_; }
  float RestAngleSum() const { return restAngleSum_; }
  // True once BuildChains precomputed a three-bone finger (the shaping and rest correction run).
  bool HasFingerRest() const { return fingerRest_; }
  // False when the depths or target bones do not fit the chains: SolveLimb then transfers nothing.
  bool CanTransfer() const { return canTransfer_; }
  const std::vector<engine::Quaternion>& Work(WorkList list) const { return work_[list]; }

 private:
  void AlignForearmTwist(PoseHierarchy& source) const;
  void ShapeFinger(PoseHierarchy& source);
  engine::Quaternion WeightFirstFinger(engine::Quaternion d, float weight,
                                       engine::Quaternion restParent) const;
  void PrecomputeFinger(const PoseHierarchy& tablesRest, const PoseHierarchy& plainRest);

  int32_t limbType_;
  std::shared_ptr<IJointSlot> tablesSlot_;
  std::shared_ptr<IJointSlot> plainSlot_;
  RigProfileTables* tablesProfile_ = nullptr;
  RigProfilePlain* plainProfile_ = nullptr;
  // The profiles' rest poses, resolved once at binding.
  const PoseHierarchy* tablesRest_ = nullptr;
  const PoseHierarchy* plainRest_ = nullptr;
  std::vector<int32_t> entryDepths_;
  std::shared_ptr<ArmTwistWeights> dataPartA_;
  std::shared_ptr<HandShapeOptions> dataPartB_;
  bool isBuilt_ = false;
  bool fingerRest_ = false;
  bool canTransfer_ = false;
  engine::Vector3 tipOffset_;
  std::vector<engine::Vector3> entryDirections_;
  std::vector<engine::Vector3> plainRootDirections_;
  std::vector<engine::Vector3> plainLocalDirections_;
  std::vector<engine::Vector3> restAxes_;
  std::vector<engine::Vector3> bendAxes_;
  float restAngleSum_ = 0.0f;
  std::array<std::vector<engine::Quaternion>, kWorkListCount> work_;
};

}  // namespace appweave
