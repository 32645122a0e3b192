/*
 * Binds the avatar's own rig through the base set-up, then ties reference bones to rig bone ids in
 * a node list. Bind builds that list only when the set-up left the profile bound. BuildNodeList
 * creates all nodes unassigned first and then lets the chains, in kNodeOrder, write their source
 * indices, so every keypoint's reference bone must already have its node.
 */
#include "app/solver_gen2/RigProfilePlainB.h"

#include <array>
#include <cstddef>
#include <string>

#include "app/avatar/RigChainLayout.h"
#include "app/avatar/RigMappingAsset.h"
#include "app/foundation/Errors.h"
#include "app/solver_gen2/SkeletonDefinitionB.h"

namespace appweave {
namespace {

// The order in which the chains assign reference bones: trunk, head, arms, legs, fingers.
constexpr std::array<JointType, kJointSlotCount> kNodeOrder = {
    JointType::Trunk,    JointType::Head,     JointType::ArmA,     JointType::ArmB,
    JointType::LegA,     JointType::LegB,     JointType::FingerA1, JointType::FingerA2,
    JointType::FingerA3, JointType::FingerA4, JointType::FingerA5, JointType::FingerB1,
    JointType::FingerB2, JointType::FingerB3, JointType::FingerB4, JointType::FingerB5};

}  // namespace

RigProfilePlainB::RigProfilePlainB() = default;
RigProfilePlainB::~RigProfilePlainB() = default;

void RigProfilePlainB::Bind(const RigProfileTablesB*, std::shared_ptr<SkeletonDefinitionB> definition,
                            engine::Ref<RestPoseSolver> mapping) {
  SetupFromDefinition(std::move(definition), std::move(mapping));
  // Reads the definition kept by the base, because the parameter was moved from above and is null
  // by now.
  if (isBound_) nodeList_ = BuildNodeList(*boundDefinition_);
}

std::shared_ptr<BoneHierarchyList> RigProfilePlainB::BuildNodeList(const SkeletonDefinitionB& definition) {
  const RigMappingAsset& asset = RigMappingAsset::Instance();
  const auto& names = asset.BoneNames();
  auto nodes = std::make_shared<BoneHierarchyList>();
  // Name 0 gets no node, so a keypoint that leads to reference bone 0 ends in the IndexError
  // below.
  for (std::size_t i = 1; i < names.size(); ++i) nodes->AddNode(names[i], static_cast<int32_t>(i), nullptr, -1);

  for (const JointType type : kNodeOrder) {
    const ChainLayout& layout = ChainLayoutOf(type);
    const auto entries = definition.GetJointSlot(type)->Entries();
    // Entry i is the bone of the chain's keypoint i; keypoints past the entries are skipped.
    for (std::size_t i = 0; i < static_cast<std::size_t>(layout.length) && i < entries.size(); ++i) {
      const int32_t reference = asset.GetBoneForKeypoint(layout.points[i].keypoint);
      // The pointer into Nodes stays valid because no node is added once the chains are being
      // walked.
      BoneHierarchyNode* node = nullptr;
      for (BoneHierarchyNode& candidate : nodes->Nodes) {
        if (candidate.Index == reference) {
          node = &candidate;
          break;
        }
      }
      if (node == nullptr) {
        throw IndexError("RigProfilePlainB: reference bone " + std::to_string(reference) + " of keypoint " +
                         std::to_string(layout.points[i].keypoint) + " has no node");
      }
      node->SourceIndex = entries[i].nodeIndex;
    }
  }
  return nodes;
}

}  // namespace appweave
