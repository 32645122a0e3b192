#pragma once
// SkeletonDefinitionA: one avatar's skeleton as the first-generation solver sees it: a completion
// flag, a name, the rig's per-bone rest matrices (rig order, each relative to its parent), import
// data that SetupDefinition consumes, sixteen joint slots (declared trunk, head, legs, arms,
// fingers), the avatar's solver data, its SkeletonOptions (which also choose the solver generation)
// and a list of slot overrides.
//
// The solver host holds one per avatar; copies are made where a variant is needed. The shared
// serialised names with the second generation are "name", "slot1" ... "slot16" (each the five
// fields of a slot) and "solverData". It is also the joint set-up's definition view. Main thread.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/avatar/seams/BodySolverGen1Seam.h"
#include "app/pose/JointSetupResult.h"
#include "app/pose/JointSlot.h"
#include "app/pose/SolverDataC.h"
#include "app/solver_gen1/SkeletonOptions.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"

namespace appweave {

class RestPoseSolver;

class SkeletonDefinitionA : public ISkeletonDefinitionA,
                            public IJointDefinitionView,
                            public std::enable_shared_from_this<SkeletonDefinitionA> {
 public:
  // An empty definition (sixteen empty slots, new options, no solver data), or a deep copy of other.
  explicit SkeletonDefinitionA(const SkeletonDefinitionA* other = nullptr);
  SkeletonDefinitionA(const SkeletonDefinitionA&) = delete;
  SkeletonDefinitionA& operator=(const SkeletonDefinitionA&) = delete;
  // A definition from a rig binding: name and rest matrices from the rig component, default solver
  // data, and all three set-up switches on (a binding always runs the first generation).
  static std::shared_ptr<SkeletonDefinitionA> FromBinding(const RestPoseSolver& rig);
  static std::shared_ptr<SkeletonDefinitionA> Create(const SkeletonDefinitionA* definition);
  // A copy with every slot override's entries written into its slot (types 1-16; IndexError else).
  static std::shared_ptr<SkeletonDefinitionA> CreateFromObject(const SkeletonDefinitionA& definition);

  // ---- ISkeletonDefinitionA ----
  bool IsComplete() const override { return complete_; }
  void SetComplete(bool value) override { complete_ = value; }
  std::span<const engine::Matrix4x4> BoneLocalMatrices() const override { return restMatrices_; }
  std::shared_ptr<IJointSlot> GetJointSlot(int32_t jointType) const override;
  std::shared_ptr<ISolverDataC> SolverData() const override { return solverData_; }
  // InvalidDataError for data that is not first-generation solver data.
  void SetSolverData(std::shared_ptr<ISolverDataC> data) override;
  ISkeletonOptions* Options() override { return options_.get(); }
  const std::vector<JointSlotLink>& JointSlotLinks() const override { return slotOverrides_; }
  void SetJointSlotLinks(std::vector<JointSlotLink> links) override { slotOverrides_ = std::move(links); }
  // True when none of the three switches is on; InvalidOperationError without options.
  bool PrefersGeneration2() const override;
  void SetupFromRig(RestPoseSolver& rig) override { SetupDefinition(rig); }
  std::shared_ptr<ISkeletonDefinitionA> ApplySetupIfFlagged(RestPoseSolver& rig) override;
  std::string ToJson() const override;

  // ---- IJointDefinitionView ----
  std::span<const engine::Matrix4x4> RestLocalMatrices() const override { return restMatrices_; }
  std::string_view NodeNames() const override { return nodeNames_; }

  // Rebuilds the rest matrices for the rig when they do not fit it (from the import data when that
  // describes the rig in another order, else the rig's own or the import locals), then clears the
  // import lists.
  void SetupDefinition(const RestPoseSolver& rig);
  // The rig bone mapped to keypoint within the slot of type (types 1-16), or -1.
  int32_t FindJointBone(int32_t type, int32_t keypoint) const;
  // Writes the rest matrices to the rig's transforms (local position and rotation).
  void ApplyRestPose(const RestPoseSolver& rig) const;
  // The rig transforms whose rest matrices differ from other's: moved more than 0.01 (squared
  // distance above 1e-4) or turned more than 0.1 degree.
  std::vector<engine::Ref<engine::Transform>> GetChangedTransforms(const SkeletonDefinitionA& other,
                                                                   const RestPoseSolver& rig) const;
  // Bone ids of the finger slots' entries (A) or of all sixteen slots in declaration order (B).
  std::vector<int32_t> CollectNodeIdsA() const;
  std::vector<int32_t> CollectNodeIdsB() const;
  // Display names of the slots whose entries differ from other's, in declaration order.
  std::vector<std::string> GetChangedSlotNames(const SkeletonDefinitionA& other) const;
  // Overwrites the shared serialised fields present in json.
  void FromJsonOverwrite(std::string_view json);

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  std::vector<engine::Matrix4x4>& RestMatrices() { return restMatrices_; }
  std::vector<int32_t>& ImportOrder() { return importOrder_; }
  std::vector<int32_t>& ImportParents() { return importParents_; }
  std::vector<engine::Matrix4x4>& ImportLocals() { return importLocals_; }
  const std::shared_ptr<SolverDataC>& Data() const { return solverData_; }
  SkeletonOptions& OptionsA() { return *options_; }
  const SkeletonOptions& OptionsA() const { return *options_; }
  void SetOptions(std::shared_ptr<SkeletonOptions> options) { options_ = std::move(options); }
  void SetNodeNames(std::string names) { nodeNames_ = std::move(names); }

  // The declaration order of the slots.
  static constexpr std::array<int32_t, 16> kSlotOrder = {3, 6, 1, 2, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

 private:
  bool complete_ = false;
  std::string name_;
  std::vector<engine::Matrix4x4> restMatrices_;
  std::vector<int32_t> importOrder_;
  std::vector<int32_t> importParents_;
  std::vector<engine::Matrix4x4> importLocals_;
  std::array<std::shared_ptr<JointSlot>, 16> slots_;  // by joint type - 1
  std::shared_ptr<SolverDataC> solverData_;
  std::shared_ptr<SkeletonOptions> options_;
  std::vector<JointSlotLink> slotOverrides_;
  std::string nodeNames_;
};

}  // namespace appweave
