// The studio controller's preview view: the focus rule that keeps the user's zoom while the view
// still looks at the last focus point, copying the preview character's pose onto the main avatar,
// and binding the preview character to the edited definition with the current options.
#include <algorithm>

#include "app/pose/SolverDataC.h"
#include "app/solver_gen1/SkeletonDefinitionA.h"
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
