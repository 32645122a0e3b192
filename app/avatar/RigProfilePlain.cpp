/*
 * Adds to the shared binding a list of reference bones, each tied to the rig bone a definition
 * assigns to it. Bind runs the base binding and builds the list only if that succeeded, while
 * RebuildHierarchy builds it again from the definition already held. BuildHierarchy first adds the
 * nodes named by the mapping asset, then walks the definition's slots alongside fixed chain
 * layouts to fill in source indices.
 */
#include "app/avatar/RigProfilePlain.h"

#include <array>
#include <cstddef>
#include <string>

#include "app/avatar/BoneHierarchyList.h"
#include "app/avatar/RigChainLayout.h"
#include "app/avatar/RigMappingAsset.h"
#include "app/avatar/RigProfileTables.h"
#include "app/foundation/Errors.h"

namespace appweave {
namespace {

// The chains whose keypoints tie reference bones to rig bones, in the order in which they are
// applied (a later chain overwrites an earlier one's source index).
constexpr std::array<JointType, kJointSlotCount> kHierarchyOrder = {
    JointType::Trunk,    JointType::Head,     JointType::ArmA,     JointType::ArmB,
    JointType::LegA,     JointType::LegB,     JointType::FingerA1, JointType::FingerA2,
    JointType::FingerA3, JointType::FingerA4, JointType::FingerA5, JointType::FingerB1,
    JointType::FingerB2, JointType::FingerB3, JointType::FingerB4, JointType::FingerB5};

}  // namespace

RigProfilePlain::RigProfilePlain() = default;
RigProfilePlain::~RigProfilePlain() = default;

void RigProfilePlain::Bind(RigProfileTables& /*tables*/, std::shared_ptr<ISkeletonDefinitionA> definition,
                           engine::Ref<RestPoseSolver> rig) {
  RigProfileBase::Bind(std::move(definition), std::move(rig));
  // A refused binding keeps the previous hierarchy. An exception from BuildHierarchy does too, as
  // the assignment comes after it returns.
  if (isBound_) hierarchy_ = BuildHierarchy(*definition_);
}

// Needs a definition but not a bound profile.
void RigProfilePlain::RebuildHierarchy() {
  if (!definition_) throw ArgumentMissingError("RigProfilePlain::RebuildHierarchy: no definition");
  hierarchy_ = BuildHierarchy(*definition_);
}

std::shared_ptr<BoneHierarchyList> RigProfilePlain::BuildHierarchy(const ISkeletonDefinitionA& definition) {
  RigMappingAsset& asset = RigMappingAsset::Instance();
  auto list = std::make_shared<BoneHierarchyList>();
  const auto& names = asset.BoneNames();
  // Name 0 gets no node; every other name passes its own place in the list as the node's index.
  for (std::size_t i = 1; i < names.size(); ++i) {
    list->AddNode(names[i], static_cast<int32_t>(i), engine::Ref<engine::Transform>(), -1);
  }
  for (const JointType type : kHierarchyOrder) {
    const ChainLayout& layout = ChainLayoutOf(type);
    const auto slot = definition.GetJointSlot(ToInt(type));
    if (!slot) throw ArgumentMissingError("RigProfilePlain::BuildHierarchy: definition without slots");
    const auto entries = slot->Entries();
    // Entry i pairs with layout point i, and the shorter side ends the walk: three entries against
    // a layout of four set three source indices.
    for (int32_t i = 0; i < layout.length && static_cast<std::size_t>(i) < entries.size(); ++i) {
      const int32_t linked = asset.GetBoneForKeypoint(layout.points[static_cast<std::size_t>(i)].keypoint);
      BoneHierarchyNode* node = nullptr;
      for (BoneHierarchyNode& candidate : list->Nodes) {
        if (candidate.Index == linked) {
          node = &candidate;
          break;
        }
      }
      if (node == nullptr) {
        throw InvalidDataError("mapping asset links keypoint " +
                               std::to_string(layout.points[static_cast<std::size_t>(i)].keypoint) +
                               " to reference bone " + std::to_string(linked) + ", which has no node");
      }
      // Stores a rig bone id, not a position in Bones().
      node->SourceIndex = entries[static_cast<std::size_t>(i)].nodeIndex;
    }
  }
  return list;
}

}  // namespace appweave
