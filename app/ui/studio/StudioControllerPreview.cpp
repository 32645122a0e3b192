// The studio controller's preview view: the focus rule that keeps the user's zoom while the view
// still looks at the last focus point, copying the preview character's pose onto the main avatar,
// and binding the preview character to the edited definition with the current options.
#include <algorithm>

#include "app/pose/SolverDataC.h"
#include "app/solver_gen1/SkeletonDefinitionA.h"
#include "app/ui/studio/MainStudioPanel.h"
#include "app/ui/studio/StudioController.h"
#include "platform/engine/core/Transform.h"

namespace appweave {

void StudioController::FocusPreview(engine::Vector3 centre, engine::Vector3 size) {
  if (previewView == nullptr) return;
  const bool unmoved =
      rememberedFocus_.has_value() && (*rememberedFocus_ - previewView->CurrentTarget()).sqrMagnitude() < kSameFocusSq;
  if (unmoved) {
    previewView->SetTarget(centre);
  } else {
    previewView->FrameBounds(centre, size);
  }
  rememberedFocus_ = centre;
}

bool StudioController::HasBone(std::span<const engine::Ref<engine::Transform>> bones, std::int32_t bone) {
  return bone >= 0 && static_cast<std::size_t>(bone) < bones.size() && bones[static_cast<std::size_t>(bone)] != nullptr;
}

void StudioController::FocusPreviewOnHand(bool left) {
  if (!handRowBone || !previewCharacter.bones) return;
  const std::span<const engine::Ref<engine::Transform>> bones = previewCharacter.bones();
  const std::int32_t hand = handRowBone(left);
  if (!HasBone(bones, hand) || static_cast<std::size_t>(hand) >= hierarchy.size()) return;
  const std::int32_t forearm = hierarchy[static_cast<std::size_t>(hand)];
  if (!HasBone(bones, forearm)) return;
  focusSet_.clear();
  for (std::size_t bone = 0; bone < bones.size() && bone < hierarchy.size(); ++bone) {
    // A bone lies below the hand when the walk up its parents meets the hand (at most one step
    // per bone, so a malformed hierarchy cannot hold the walk).
    std::int32_t up = hierarchy[bone];
    for (std::size_t steps = 0; up >= 0 && up != hand && steps < hierarchy.size(); ++steps) {
      up = static_cast<std::size_t>(up) < hierarchy.size() ? hierarchy[static_cast<std::size_t>(up)] : -1;
    }
    if (up == hand && bones[bone] != nullptr) focusSet_.push_back(bones[bone]);
  }
  const engine::Bounds box = MainStudioPanel::FramingBox(*bones[static_cast<std::size_t>(hand)],
                                                        *bones[static_cast<std::size_t>(forearm)], focusSet_);
  FocusPreview(box.center, box.size());
}

void StudioController::FocusPreviewOnLimb(std::int32_t jointType, std::span<const std::int32_t> extraJointTypes) {
  if (!previewCharacter.bones) return;
  const std::span<const engine::Ref<engine::Transform>> bones = previewCharacter.bones();
  const auto slot = jointChains.find(jointType);
  if (slot == jointChains.end() || slot->second.size() < 2) return;
  const std::int32_t last = slot->second[slot->second.size() - 1].nodeIndex;
  const std::int32_t before = slot->second[slot->second.size() - 2].nodeIndex;
  if (!HasBone(bones, last) || !HasBone(bones, before)) return;
  focusSet_.clear();
  for (const std::int32_t type : extraJointTypes) {
    const auto extra = jointChains.find(type);
    if (extra == jointChains.end()) continue;
    for (const JointMapEntry& entry : extra->second) {
      if (HasBone(bones, entry.nodeIndex)) focusSet_.push_back(bones[static_cast<std::size_t>(entry.nodeIndex)]);
    }
  }
  const engine::Bounds box = MainStudioPanel::FramingBox(*bones[static_cast<std::size_t>(last)],
                                                        *bones[static_cast<std::size_t>(before)], focusSet_);
  FocusPreview(box.center, box.size());
}

void StudioController::SetMainViewAngle(bool flag) {
  if (setMainViewAngle) setMainViewAngle(flag ? kSideViewAngle : kFrontViewAngle);
}

void StudioController::CopyReferencePose(std::span<const engine::Ref<engine::Transform>> mainBones) {
  if (previewView == nullptr) return;
  previewView->ReadLocalPose(posePositions_, poseRotations_);
  const std::size_t count = std::min({mainBones.size(), posePositions_.size(), poseRotations_.size()});
  for (std::size_t i = 0; i < count; ++i) {
    if (mainBones[i] != nullptr) mainBones[i]->SetLocalPositionAndRotation(posePositions_[i], poseRotations_[i]);
  }
}

bool StudioController::ApplyOptionsToReference(const std::function<void(SolverDataC&)>& applyListPanel) {
  const std::shared_ptr<SkeletonDefinitionA> copy = MakeDefinitionCopy(applyListPanel);
  if (!copy || previewView == nullptr) return false;
  if (const std::shared_ptr<SolverDataC>& data = copy->Data()) {
    if (!data->ChainStage) data->ChainStage = std::make_shared<SolverDataCChainStage>();
    data->ChainStage->Enabled = true;
  }
  // Later edits go straight into the bound copy's data; without a binding they wait for the next
  // rebuild.
  if (previewView->BindDefinition(copy)) {
    definitionData = copy->Data();
    return true;
  }
  definitionData = nullptr;
  previewView->PoseFromLocalMatrices(localMatrices);
  return false;
}

}  // namespace appweave
