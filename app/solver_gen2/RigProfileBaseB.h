// `RigProfileBaseB`: the second-generation solver's view of one rig. Set up from a definition and
// the rig's bone mapping, it holds the rig's chain bones in a fixed profile order (trunk chain
// first, then both legs from the trunk's first bone, both arms and the head chain from its last
// bone, then each hand's five fingers from that hand), their parents and children, the scale-free
// rest pose of those bones, the sixteen joint slots with the profile index of every slot bone,
// cached key-bone indices and the mask of mapped bones outside all chains.
//
// Base of RigProfileTablesB (the incoming pose's skeleton) and RigProfilePlainB (the avatar's own
// rig); the solver host owns one of each. A profile owns its lists, slots and rest pose; the
// mapping, the definition and the transforms belong to the avatar and are only referenced.
//
// Three integer spaces: profile indices (positions in Bones()), bone ids (positions in the
// mapping's bone list) and definition positions; -1 means none in each.
//
// Main thread only, except that the per-limb pass reads slots, bone lists and RestPose from pool
// threads while nothing sets the profile up.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/avatar/JointType.h"
#include "app/avatar/seams/BodySolverGen2Seam.h"
#include "app/pose/JointSlot.h"
#include "app/pose/PoseHierarchy.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Matrix4x4.h"

namespace appweave {

class RestPoseSolver;
class SkeletonDefinitionB;

class RigProfileBaseB : public IRigProfileB {
 public:
  RigProfileBaseB();
  ~RigProfileBaseB() override;
  RigProfileBaseB(const RigProfileBaseB&) = delete;
  RigProfileBaseB& operator=(const RigProfileBaseB&) = delete;

  // The slot of joint types 1 to 16; null for every other value and before the first set-up.
  std::shared_ptr<JointSlot> GetJointSlot(int32_t type) const;
  std::shared_ptr<JointSlot> GetJointSlot(JointType type) const { return GetJointSlot(ToInt(type)); }
  // Replaces all sixteen slots by new empty slots.
  void ResetJointSlots();
  // True and the profile index of bone; false and 0 when bone is not a profile bone.
  bool TryGetBoneIndex(const engine::Ref<engine::Transform>& bone, int32_t& index) const;
  // The mapped bone id of a profile bone; -1 for -1 or an index not below the bone count. Throws
  // IndexError when the bone is not a bone of the bound mapping.
  int32_t IndexOfJoint(int32_t profileIndex) const override;

  // Builds the profile from definition over mapping (both required, ArgumentMissingError
  // otherwise). IsBound() is false first; when the joint map fails validation the set-up stops
  // there and every other field keeps its previous contents (BoundDefinition and BoundMapping
  // already hold the new arguments). A slot entry whose bone id is not a bone of the mapping or
  // has no definition position throws IndexError.
  void SetupFromDefinition(std::shared_ptr<SkeletonDefinitionB> definition,
                           engine::Ref<RestPoseSolver> mapping);
  // The pose of the profile bones as they stand now: world matrices read from the transforms,
  // scale removed, locals derived. Requires a completed set-up and live bones
  // (InvalidOperationError otherwise).
  PoseHierarchy CaptureRestPose();

  // Checks definition's slots against mapping: each chain runs down the definition's hierarchy
  // from the bone it hangs on, no kind repeats in a chain, limb kinds come in the required order
  // and each finger chain hangs below its hand. A given message list is cleared and gets one
  // message per problem, in the order found. Every check runs whatever earlier ones found. Throws
  // IndexError for an entry naming a bone the mapping does not have, or a bone without a
  // definition position.
  static bool ValidateJointMap(const SkeletonDefinitionB& definition, const RestPoseSolver& mapping,
                               std::vector<std::string>* messages);
  // True when ancestor's definition position lies strictly above bone's, walking the definition's
  // parent positions (a bone is never its own ancestor).
  static bool IsAncestorInDefinition(const engine::Ref<engine::Transform>& ancestor,
                                     const engine::Ref<engine::Transform>& bone,
                                     const SkeletonDefinitionB& definition, const RestPoseSolver& mapping);
  // The definition position of a mapped transform (IndexError for one the mapping does not hold).
  static int32_t DefinitionIndexOfTransform(const engine::Ref<engine::Transform>& bone,
                                            const SkeletonDefinitionB& definition,
                                            const RestPoseSolver& mapping);
  // The kinds that must come in this order: 0, 2, 3, 4 for the legs; 0, 5, 2, 3 for the arms;
  // 0 for every other type.
  static std::vector<int32_t> RequiredKinds(int32_t type);
  // One child list per bone, ascending; a parent of -1 adds nothing. Throws IndexError for a
  // parent outside the list.
  static std::shared_ptr<const PoseHierarchy::ChildTable> BuildChildLists(std::span<const int32_t> parents);
  static bool IsFingerType(int32_t type) { return type >= 7 && type <= 16; }
  static bool IsFirstHandFingerType(int32_t type) { return type >= 7 && type <= 11; }

  // ---- IRigProfileB (what the avatar's solver host reads) ----
  // Only the tables profile keeps a pair value; here it is dropped.
  void SetPairValue(bool useGlobalSetting, bool forceSwap, engine::Vector2 value) override;
  std::span<const engine::Ref<engine::Transform>> Bones() const override { return bones_; }
  std::shared_ptr<IJointSlot> HeadSlot() const override { return GetJointSlot(JointType::Head); }
  int32_t TrunkRootPosition() const override { return pelvisIndex_; }
  std::pair<int32_t, int32_t> LegEndBoneIds() const override { return legEndBoneIds_; }

  // ---- fields ----
  const std::vector<engine::Ref<engine::Transform>>& BoneList() const { return bones_; }
  int32_t BoneCount() const { return static_cast<int32_t>(bones_.size()); }
  const std::vector<int32_t>& Parents() const { return parents_; }
  const std::shared_ptr<const PoseHierarchy::ChildTable>& Children() const { return children_; }
  const std::unordered_map<int32_t, int32_t>& ProfileIndexByBoneId() const { return profileIndexByBoneId_; }
  // One flag per mapped bone: true only for a bone with no profile bone and no re-parented bone
  // at or below it.
  const std::vector<bool>& FreeBoneMask() const { return freeBoneMask_; }
  // Null before the first completed set-up.
  const std::shared_ptr<PoseHierarchy>& RestPose() const { return restPose_; }
  void SetRestPose(std::shared_ptr<PoseHierarchy> pose) { restPose_ = std::move(pose); }
  int32_t PelvisIndex() const { return pelvisIndex_; }
  int32_t ClavicleIndexA() const { return clavicleIndexA_; }
  int32_t ClavicleIndexB() const { return clavicleIndexB_; }
  int32_t UpperLegIndexA() const { return upperLegIndexA_; }
  int32_t UpperLegIndexB() const { return upperLegIndexB_; }
  int32_t FootEndIndexA() const { return footEndIndexA_; }
  int32_t FootEndIndexB() const { return footEndIndexB_; }
  bool IsBound() const { return isBound_; }
  void SetIsBound(bool value) { isBound_ = value; }
  const engine::Ref<RestPoseSolver>& BoundMapping() const { return boundMapping_; }
  const std::shared_ptr<SkeletonDefinitionB>& BoundDefinition() const { return boundDefinition_; }
  // Work list of the solved-pose write-back.
  std::vector<engine::Matrix4x4>& WriteBackMatrices() { return writeBackMatrices_; }

  // ---- write-back (RigProfileBaseBWriteBack.cpp) ----
  // Writes the solved pose work (this profile's indexing, model space of the bound definition) to
  // the bound mapping's transforms: a profile bone takes its solved position and rotation (its
  // scale is kept), a mapped bone outside the profile follows its definition parent with its rest
  // local matrix, a free bone keeps its rest pose. A bone whose solved matrix is not finite keeps
  // its rest local matrix instead (and its children follow it). Returns how many bones that
  // replaced; firstNonFinite, when given, receives the first such bone id (else unchanged).
  // Requires a bound profile. Reuses its work lists: no allocation once warm.
  int32_t ApplySolvedPose(const PoseHierarchy& work, int32_t* firstNonFinite = nullptr);

 protected:
  // The first profile index holding bone; -1 when none.
  int32_t FirstIndexOf(const engine::Transform* bone) const;

  std::vector<engine::Ref<engine::Transform>> bones_;
  std::unordered_map<const engine::Transform*, int32_t> profileIndexByTransform_;
  std::vector<int32_t> parents_;
  std::shared_ptr<const PoseHierarchy::ChildTable> children_;
  std::unordered_map<int32_t, int32_t> profileIndexByBoneId_;
  std::vector<bool> freeBoneMask_;
  std::shared_ptr<PoseHierarchy> restPose_;
  int32_t pelvisIndex_ = 0;
  int32_t clavicleIndexA_ = 0;
  int32_t clavicleIndexB_ = 0;
  int32_t upperLegIndexA_ = 0;
  int32_t upperLegIndexB_ = 0;
  int32_t footEndIndexA_ = 0;
  int32_t footEndIndexB_ = 0;
  // Indexed by joint type - 1; null before the first set-up.
  std::array<std::shared_ptr<JointSlot>, kJointSlotCount> slots_;
  std::pair<int32_t, int32_t> legEndBoneIds_{0, 0};
  bool isBound_ = false;
  engine::Ref<RestPoseSolver> boundMapping_;
  std::shared_ptr<SkeletonDefinitionB> boundDefinition_;
  std::vector<engine::Matrix4x4> restLocals_;
  std::vector<engine::Matrix4x4> restWorlds_;
  std::vector<engine::Matrix4x4> writeBackMatrices_;
  std::vector<bool> writeBackMask_;

 private:
  int32_t AddChain(JointType type, int32_t parent, std::span<const engine::Matrix4x4> definitionWorlds,
                   std::vector<engine::Matrix4x4>& profileWorlds);
  int32_t ProfileIndexOfKind(JointType type, int32_t kind) const;
  void AssignSlotBones(JointType type);
  int32_t LimbEndBoneId(JointType type) const;
  void MarkFreeBones();
};

}  // namespace appweave
