// `SkeletonDefinitionB`: one avatar rig as the second-generation solver sees it: the rig's bones
// as definition positions (each with its mapped bone id, its parent position and its rest matrix
// relative to that parent), the sixteen joint slots that say which bones form the trunk, legs,
// arms, head chain and fingers, and the avatar's solver data.
//
// Bone ids index the rig component's bone list (the bone mapping: RestPoseSolver::Bones, whose
// parents are RestPoseSolver::ParentIndices). A definition made from a mapping lists every bone
// once with position = bone id. Invariants: the three per-position lists have equal length;
// every node id lies in [0, node count); a parent position is smaller than its child's.
//
// Serialised names shared with the first-generation definition: "name", "slot1" ... "slot16" (each
// a JointSlotRecord) and "solverData". Nothing else is written or read: the position lists always
// come from the rig capture, so a first-generation text fills the slots and solver data and keeps
// them.
//
// The differencing of two definitions (DiffPose, DiffPoseSplit, DiffJointSlots, SlotsDiffer) is
// implemented in SkeletonDefinitionBDiff.cpp. Main thread only (WritePose and the differencing
// read and write engine transforms).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/avatar/JointType.h"
#include "app/avatar/seams/BodySolverGen2Seam.h"
#include "app/pose/JointSlot.h"
#include "app/pose/SolverDataC2.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Matrix4x4.h"

namespace appweave {

class RestPoseSolver;

class SkeletonDefinitionB : public ISkeletonDefinitionB {
 public:
  // Every bone of mapping in list order (node ids 0 .. n-1), the mapping's parents and rest local
  // matrices, sixteen empty slots and default solver data. name = the mapping's name.
  explicit SkeletonDefinitionB(const RestPoseSolver& mapping);
  // A deep copy: lists, slot entries (slot bone indices are not copied) and solver data (which
  // other must have). The copy is not built and has no rest-world work list.
  SkeletonDefinitionB(const SkeletonDefinitionB& other);
  SkeletonDefinitionB& operator=(const SkeletonDefinitionB&) = delete;
  ~SkeletonDefinitionB() override;

  std::shared_ptr<SkeletonDefinitionB> CloneB() const;
  std::shared_ptr<ISkeletonDefinitionB> Clone() const override { return CloneB(); }

  // ---- fields ----
  bool Built() const { return built_; }
  void SetBuilt(bool value) { built_ = value; }
  const std::string& Name() const { return name_; }
  std::vector<int32_t>& NodeIds() override { return nodeIds_; }
  std::vector<int32_t>& ParentPositions() override { return parentPositions_; }
  std::vector<engine::Matrix4x4>& RestLocals() override { return restLocals_; }
  const std::vector<int32_t>& NodeIds() const { return nodeIds_; }
  const std::vector<int32_t>& ParentPositions() const { return parentPositions_; }
  const std::vector<engine::Matrix4x4>& RestLocals() const { return restLocals_; }
  int32_t NodeCount() const { return static_cast<int32_t>(nodeIds_.size()); }
  // The slot of joint type 1 ... 16; null for any other value.
  std::shared_ptr<JointSlot> GetJointSlot(int32_t type) const;
  std::shared_ptr<JointSlot> GetJointSlot(JointType type) const { return GetJointSlot(ToInt(type)); }
  const std::shared_ptr<SolverDataC2>& SolverData() const { return solverData_; }
  void SetSolverData(std::shared_ptr<SolverDataC2> data) { solverData_ = std::move(data); }

  // ---- positions and ids ----
  // Rebuilds the id -> position index: one entry per node id, -1 where an id has no position.
  // Throws IndexError for a node id outside [0, node count).
  void RebuildIdIndex();
  // The definition position of bone id from the index RebuildIdIndex built (a linear search when
  // the lists have changed length since); -1 when the id has none.
  int32_t PositionOfId(int32_t id) const;
  // The first position whose node id equals id (linear search); -1 when none.
  int32_t IndexOfNode(int32_t id) const;
  // Replaces the three lists by the given sequences, then RebuildIdIndex. The sequences must have
  // equal lengths (InvalidDataError otherwise, before anything changes).
  void SetHierarchy(std::span<const int32_t> ids, std::span<const int32_t> parents,
                    std::span<const engine::Matrix4x4> locals);
  // True when every slot entry names a bone of mapping, the names are equal (ordinal, case
  // sensitive), the node count equals the mapping's bone count and the three lists agree in length.
  bool IsCompatibleWith(const RestPoseSolver& mapping) const;
  // Per definition position, the mapping's transform of its node id.
  std::vector<engine::Ref<engine::Transform>> GetTransforms(const RestPoseSolver& mapping) const;
  // Bone ids of every entry of the finger slots (types 7-16), slot by slot in entry order.
  std::vector<int32_t> CollectFingerBoneIds() const;
  // The same over all sixteen slots in declaration order (3, 6, 1, 2, 4, 5, 7 ... 16).
  std::vector<int32_t> CollectAllBoneIds() const;

  // ---- writing poses to the rig ----
  // Poses the rig's transforms in the definition's rest pose (worlds from the rest locals, then
  // WritePose without a mask).
  void ApplyRestPose(const RestPoseSolver& mapping);
  // Writes local positions and rotations to every transform of mapping, from worlds (one world
  // matrix per definition position): a bone's local matrix is taken relative to its parent in the
  // rig (not in the definition); a bone whose mask flag (mask: one flag per bone id, may be null)
  // is set takes its rest local matrix instead. Scale is never written; a transform that no longer
  // exists is passed over. Throws IndexError when worlds or the mask is shorter than needed or a
  // bone id has no definition position.
  void WritePose(std::span<const engine::Matrix4x4> worlds, const RestPoseSolver& mapping,
                 const std::vector<bool>* mask);

  // ---- differencing (SkeletonDefinitionBDiff.cpp) ----
  // Names (the transforms' names, each once, in the order first found) of the bones whose parent
  // differs between this definition and other (hierarchyChanged is true when there is one), or
  // whose rest position moved by more than 0.01 units (squared distance > 1e-4) or rest rotation
  // turned by more than 0.1 degree. Both definitions describe mapping's rig; other must list every
  // transform of this one and be at least as long (InvalidDataError / IndexError otherwise).
  std::vector<std::string> DiffPose(const SkeletonDefinitionB& other, const RestPoseSolver& mapping,
                                    bool& hierarchyChanged) const;
  // The same tests, the hierarchy and the pose names in two lists (a bone may be in both).
  void DiffPoseSplit(const SkeletonDefinitionB& other, const RestPoseSolver& mapping,
                     std::vector<std::string>& hierarchyNames, std::vector<std::string>& poseNames) const;
  // The display names of the slots (declaration order) whose entries differ.
  std::vector<std::string> DiffJointSlots(const SkeletonDefinitionB& other) const;
  // True when the entry counts differ or any entry differs in bone id, keypoint, weight (float
  // inequality: NaN differs from everything) or kind.
  static bool SlotsDiffer(const IJointSlot& a, const IJointSlot& b);

  // ---- serialised form ----
  // The shared fields as the engine's JSON text ("name", "slot1" ... "slot16", "solverData").
  std::string ToJson(bool prettyPrint = false) const;
  // Overwrites the shared fields named in text (missing ones keep their values). A "solverData"
  // of null keeps the present solver data: a definition always has one. Text that is not a JSON
  // object throws the engine's ArgumentException before anything changes.
  void FromJsonOverwrite(std::string_view json) override;

 private:
  void DiffPoseSets(const SkeletonDefinitionB& other, const RestPoseSolver& mapping,
                    std::vector<std::string>& hierarchyNames, std::vector<std::string>& poseNames) const;

  bool built_ = false;
  std::string name_;
  std::vector<int32_t> nodeIds_;
  std::vector<int32_t> parentPositions_;
  std::vector<engine::Matrix4x4> restLocals_;
  // Indexed by joint type - 1.
  std::array<std::shared_ptr<JointSlot>, kJointSlotCount> slots_;
  std::shared_ptr<SolverDataC2> solverData_;
  std::vector<engine::Matrix4x4> restWorlds_;
  std::vector<int32_t> positionById_;
};

}  // namespace appweave
