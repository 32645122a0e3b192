/*
 * Resolves the skeleton's fixed bone names to one rig's transforms. The name rows are cut once
 * from the skeleton's chain lists and shared; each instance first indexes the rig's bones by name,
 * then looks up the rows in that index. Chain reads the resolved rows, while FindByName reads the
 * full index, so it also reaches bones outside the rows.
 */
#include "app/solver_gen1/BoneNameAliasTable.h"

#include <cstddef>

#include "app/avatar/RestPoseSolver.h"
#include "app/avatar/SkeletonDefinition.h"
#include "app/foundation/Errors.h"

namespace appweave {
namespace {

using S = SkeletonDefinition;

BoneNameAliasTable::Row Names(std::span<const int32_t> bones) {
  BoneNameAliasTable::Row row;
  for (const int32_t bone : bones) row.push_back(S::BoneNames[static_cast<std::size_t>(bone)]);
  return row;
}

// The skeleton's chains cut into the table's rows: the trunk chain's first five bones, its last
// three (the head chain), the limbs, and the finger lists three bones at a time.
std::array<BoneNameAliasTable::Row, kJointSlotCount> BuildRows() {
  const std::span<const int32_t> trunk(S::TrunkChain);
  std::array<BoneNameAliasTable::Row, kJointSlotCount> rows{
      Names(trunk.first(5)),    Names(trunk.last(3)),     Names(S::LeftLegChain),
      Names(S::RightLegChain), Names(S::LeftArmChain), Names(S::RightArmChain)};
  // Each finger takes three consecutive entries: f = 1 reads entries 3 to 5 into rows 7 and 12.
  for (std::size_t f = 0; f < 5; ++f) {
    rows[6 + f] = Names(std::span<const int32_t>(S::LeftFingers).subspan(3 * f, 3));
    rows[11 + f] = Names(std::span<const int32_t>(S::RightFingers).subspan(3 * f, 3));
  }
  return rows;
}

}  // namespace

const std::array<BoneNameAliasTable::Row, kJointSlotCount>& BoneNameAliasTable::Rows() {
  static const std::array<Row, kJointSlotCount> rows = BuildRows();
  return rows;
}

BoneNameAliasTable::BoneNameAliasTable(const RestPoseSolver& rig) {
  const auto& bones = rig.Bones();
  for (std::size_t i = 0; i < bones.size(); ++i) {
    const engine::Ref<engine::Transform>& bone = bones[i];
    // Must precede the name lookup below, which dereferences the bone.
    if (!bone) {
      throw InvalidDataError("bone-name alias table: the rig's bone " + std::to_string(i) + " is missing");
    }
    // emplace keeps the first entry and reports false for a repeated name, so a duplicate can't
    // silently decide which transform a row gets.
    if (!byName_.emplace(bone->name(), bone).second) {
      throw InvalidDataError("bone-name alias table: two of the rig's bones are named \"" + bone->name() + "\"");
    }
  }
  const auto& rows = Rows();
  for (std::size_t k = 0; k < rows.size(); ++k) {
    rows_[k].reserve(rows[k].size());
    for (const std::string_view name : rows[k]) {
      const auto it = byName_.find(std::string(name));
      if (it == byName_.end()) {
        throw IndexError("bone-name alias table: the rig has no bone named \"" + std::string(name) + "\"");
      }
      rows_[k].push_back(it->second);
    }
  }
  boneFlags_ = std::make_shared<RigBoneFlags>();
}

std::span<const engine::Ref<engine::Transform>> BoneNameAliasTable::Chain(int32_t chain) const {
  // The signed test comes before the cast, which would turn -1 into a huge index.
  if (chain < 0 || chain >= kJointSlotCount) {
    throw IndexError("bone-name alias table: chain " + std::to_string(chain) + " outside 0-15");
  }
  // The span views this table's own storage and is valid only while the table lives.
  return rows_[static_cast<std::size_t>(chain)];
}

engine::Ref<engine::Transform> BoneNameAliasTable::FindByName(std::string_view name) const {
  const auto it = byName_.find(std::string(name));
  return it == byName_.end() ? engine::Ref<engine::Transform>() : it->second;
}

}  // namespace appweave
