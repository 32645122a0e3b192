// `RigProfileBase`: the first-generation body solver's view of one avatar's rig. It holds the
// sixteen joint slots that say which rig bones form the trunk, legs, arms, head and fingers; once
// bound it also holds a compact bone list made only of those bones, chain by chain (parents
// before children), with parent table, child lists, a scale-free rest pose and cached positions,
// and it writes solved poses back to the avatar's transforms.
//
// Two profiles derive from it (RigProfileTables, RigProfilePlain); the solver host owns one of
// each. A profile owns its lists and slots; the rig component, the definition and the transforms
// belong to the avatar and are only referenced. Main thread only; no locks.
//
// Positions index `Bones()`; bone ids index the rig component's bone list.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/avatar/JointType.h"
#include "app/avatar/seams/BodySolverGen1Seam.h"
#include "app/avatar/seams/PoseKinematicsSeam.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Matrix4x4.h"

namespace appweave {

class RestPoseSolver;

class RigProfileBase {
 public:
  RigProfileBase();
  virtual ~RigProfileBase();
  RigProfileBase(const RigProfileBase&) = delete;
  RigProfileBase& operator=(const RigProfileBase&) = delete;

  // Gives each of the sixteen slots a new empty slot (through the pose kinematics seam).
  void InitJointSlots();
  // The slot of types 1 to 16; null for every other value and before slots exist.
  std::shared_ptr<IJointSlot> GetJointSlot(JointType type) const;
  std::shared_ptr<IJointSlot> GetJointSlot(int32_t type) const { return GetJointSlot(ToJointType(type)); }

  // True and the position of transform in Bones() (its last one); false and 0 when absent.
  bool TryGetBoneIndex(const engine::Ref<engine::Transform>& transform, int32_t& position) const;
  // The rig component's bone id of the bone at position; -1 when position is negative or not
  // below the bone count (the rig component is then not touched). Throws when the bone is not one
  // of the rig component's bones.
  int32_t ToRigComponentIndex(int32_t position) const;

  // Binds the profile to definition over rig (both required). Returns true when bound. On false
  // IsBound() is false, Definition() and RigComponent() hold the new arguments and every other
  // field keeps its previous content.
  bool Bind(std::shared_ptr<ISkeletonDefinitionA> definition, engine::Ref<RestPoseSolver> rig);
  // Why the last Bind refused a definition whose joint slots passed the check: one made over
  // another rig (its bone matrix count differs from the rig's bone count). Empty otherwise.
  const std::string& BindRefusal() const { return bindRefusal_; }
  // The rest pose of the profile bones as they stand now (rewrites RestWorldMatrices and
  // RestLocalMatrices; RestPose() is unchanged). The profile must be bound.
  std::shared_ptr<IPoseHierarchy> CaptureRestPose();
  // Writes a solved pose onto every transform of the rig component: bound bones from pose's
  // global matrices (indexed by position, already recomputed by the caller), every other bone back
  // to the definition's rest local matrix. Local scales are never written. The profile must be
  // bound. Allocates nothing once SolvedWorldMatrices has grown to the rig's bone count.
  void ApplySolvedPose(const IPoseHierarchy& pose);

  // Tests definition's slots against rig's bone hierarchy: chains run down from the bone they hang
  // on, no kind repeats in a slot, limb kinds come in anatomical order and each finger hangs below
  // its hand. When report is given it is cleared and gets one message per failed test, in test
  // order. True when every test passed.
  static bool ValidateJointSlots(const ISkeletonDefinitionA& definition, const RestPoseSolver& rig,
                                 std::vector<std::string>* report);

  // One child list per bone: each bone with a parent other than -1, in ascending order, is
  // appended to its parent's list.
  static std::vector<std::vector<int32_t>> BuildChildLists(std::span<const int32_t> parents);
  // A new list of the kinds allowed in order: legs 0, 2, 3, 4; arms 0, 5, 2, 3; others 0.
  static std::vector<int32_t> ExpectedEntryKinds(JointType type);
  static std::string_view EntryKindName(int32_t kind);
  static std::string_view FingerName(JointType type);
  static bool IsFingerJoint(JointType type) { return ToInt(type) >= 7 && ToInt(type) <= 16; }
  static bool IsFingerJointA(JointType type) { return ToInt(type) >= 7 && ToInt(type) <= 11; }

  // ---- read access (and the writes the solvers make) ----
  const std::vector<engine::Ref<engine::Transform>>& Bones() const { return bones_; }
  const std::vector<int32_t>& ParentIndices() const { return parentIndices_; }
  const std::vector<std::vector<int32_t>>& ChildIndices() const { return childIndices_; }
  const std::shared_ptr<IPoseHierarchy>& RestPose() const { return restPose_; }
  void SetRestPose(std::shared_ptr<IPoseHierarchy> pose) { restPose_ = std::move(pose); }
  // Positions in Bones() of the first entry of a kind in a slot; -1 when there is none.
  int32_t TrunkRootBone() const { return trunkRootBone_; }      // Trunk, kind 1
  int32_t ClavicleBoneA() const { return clavicleBoneA_; }      // ArmA, kind 5
  int32_t ClavicleBoneB() const { return clavicleBoneB_; }      // ArmB, kind 5
  int32_t LegRootBoneA() const { return legRootBoneA_; }        // LegA, kind 2
  int32_t LegRootBoneB() const { return legRootBoneB_; }        // LegB, kind 2
  int32_t ToeBoneA() const { return toeBoneA_; }                // LegA, kind 4
  int32_t ToeBoneB() const { return toeBoneB_; }                // LegB, kind 4
  // Rig-component bone ids of the end bones of LegA and LegB (-1 for a leg without one).
  std::pair<int32_t, int32_t> LegEndBoneIds() const { return legEndBoneIds_; }
  void SetLegEndBoneIds(std::pair<int32_t, int32_t> ids) { legEndBoneIds_ = ids; }
  bool IsBound() const { return isBound_; }
  void SetIsBound(bool value) { isBound_ = value; }
  const engine::Ref<RestPoseSolver>& RigComponent() const { return rigComponent_; }
  const std::shared_ptr<ISkeletonDefinitionA>& Definition() const { return definition_; }
  const std::vector<engine::Matrix4x4>& RestLocalMatrices() const { return restLocalMatrices_; }
  const std::vector<engine::Matrix4x4>& RestWorldMatrices() const { return restWorldMatrices_; }
  const std::vector<engine::Matrix4x4>& SolvedWorldMatrices() const { return solvedWorldMatrices_; }

 protected:
  // First position in Bones() holding transform; -1 when none.
  int32_t FirstPositionOf(const engine::Transform* transform) const;
  // The scale-free matrix of m: TRS(translation of m, rotation of m, (1, 1, 1)).
  static engine::Matrix4x4 ScaleFree(const engine::Matrix4x4& m);
  // locals (cleared first) gets, per bone k, inverse(world of k's parent) * world k, a root's
  // world being its local. parents has one entry per world matrix.
  static void LocalsFromWorlds(std::span<const engine::Matrix4x4> worlds, std::span<const int32_t> parents,
                               std::vector<engine::Matrix4x4>& locals);

  std::vector<engine::Ref<engine::Transform>> bones_;
  std::unordered_map<const engine::Transform*, int32_t> boneIndexByTransform_;
  std::vector<int32_t> parentIndices_;
  std::vector<std::vector<int32_t>> childIndices_;
  std::shared_ptr<IPoseHierarchy> restPose_;
  int32_t trunkRootBone_ = 0;
  int32_t clavicleBoneA_ = 0;
  int32_t clavicleBoneB_ = 0;
  int32_t legRootBoneA_ = 0;
  int32_t legRootBoneB_ = 0;
  int32_t toeBoneA_ = 0;
  int32_t toeBoneB_ = 0;
  // Indexed by joint type - 1.
  std::array<std::shared_ptr<IJointSlot>, kJointSlotCount> slots_;
  std::pair<int32_t, int32_t> legEndBoneIds_{0, 0};
  bool isBound_ = false;
  engine::Ref<RestPoseSolver> rigComponent_;
  std::shared_ptr<ISkeletonDefinitionA> definition_;
  std::vector<engine::Matrix4x4> restLocalMatrices_;
  std::vector<engine::Matrix4x4> restWorldMatrices_;
  std::vector<engine::Matrix4x4> solvedWorldMatrices_;

 private:
  std::string bindRefusal_;

  int32_t AppendChain(JointType type, int32_t parent, std::span<const engine::Matrix4x4> rigWorld,
                      std::vector<engine::Matrix4x4>& profileWorld);
  int32_t IndexOfEntryKind(JointType type, int32_t kind) const;
};

}  // namespace appweave
