// `BoneNameAliasTable`: a rig's bones resolved by name into the sixteen joint chains, read by the
// rig bindings of both solver generations as the bones of their joint slots.
//
// The table's 54 names are the skeleton's bone names 1 to 54 (SkeletonDefinition::BoneNames, read
// from that table, never retyped), one row per chain in the order of kChainOrder: the trunk (hips
// and the four spine bones), the head chain (both necks and the head), leg A, leg B, arm A, arm B
// (clavicle, upper arm, forearm, hand), then the five fingers of hand A and of hand B (three joints
// each, from the hand outward). Side A is the avatar's left, as in the rest of the rig binding.
// Rows hold 5, 3, four times 4 and ten times 3 names.
//
// Built once per rig source over the rig component's bones; the instance owns a new
// first-generation RigBoneFlags record. Immutable after construction. Main thread only (it holds
// engine references).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/avatar/JointType.h"
#include "app/avatar/seams/BodySolverGen1Seam.h"
#include "app/pose/RigBoneFlags.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"

namespace appweave {

class RestPoseSolver;

class BoneNameAliasTable : public IBoneNameAliasTable {
 public:
  using Row = std::vector<std::string_view>;

  // Resolves every name of the table against rig's bone transforms (rig.Bones(), in list order).
  // Throws, and nothing is built:
  // - InvalidDataError when two of the rig's transforms bear the same name (before any row is
  //   resolved), or when an entry of the rig's bone list is missing;
  // - IndexError naming the first table name that no transform of the rig bears.
  explicit BoneNameAliasTable(const RestPoseSolver& rig);

  // The sixteen static rows of names, in kChainOrder (row k is the chain of kChainOrder[k]).
  static const std::array<Row, kJointSlotCount>& Rows();

  // Row chain (0-15): element i is the rig transform bearing name i of the row. Throws IndexError
  // for a chain outside 0-15.
  std::span<const engine::Ref<engine::Transform>> Chain(int32_t chain) const override;
  std::shared_ptr<IRigBoneFlags> BoneFlags() const override { return boneFlags_; }
  const std::shared_ptr<RigBoneFlags>& Flags() const { return boneFlags_; }
  // Every transform of the rig under its name, including those that no row names; null for a
  // name the rig does not have.
  engine::Ref<engine::Transform> FindByName(std::string_view name) const;
  std::size_t NameCount() const { return byName_.size(); }

 private:
  std::array<std::vector<engine::Ref<engine::Transform>>, kJointSlotCount> rows_;
  std::shared_ptr<RigBoneFlags> boneFlags_;
  std::unordered_map<std::string, engine::Ref<engine::Transform>> byName_;
};

}  // namespace appweave
