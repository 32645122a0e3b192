// The studio opening's reset button: each click starts a reset of the shown tab
// (StudioResetFlows::ResetTabRoutine) on the opening's host, over a context read from the opening
// at the click. Every hook of the context holds the opening weakly and does nothing once it has
// closed. The automatic mapping runs on the joint view's rig, put back into its rest pose first.
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "app/avatar/RestPoseSolver.h"
#include "app/avatar/RigMappingAsset.h"
#include "app/avatar/SolverHost.h"
#include "app/solver_gen1/SkeletonDefinitionA.h"
#include "app/ui/framework/SkeletonOptionsView.h"
#include "app/ui/studio/ConfigEditorModel.h"
#include "app/ui/studio/MainInitRoutine.h"
#include "app/ui/studio/StudioResetFlows.h"
#include "app/ui/studio/StudioViewTexts.h"
#include "app/ui/studio/data/StudioEditorNames.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/ui/TextElement.h"

namespace appweave {

void StudioOpening::StartResetTab() {
  if (!open_ || stopRequested_ || jointPanels_ == nullptr || host_ == nullptr) return;
  host_->StartCoroutine(StudioResetFlows::ResetTabRoutine(MakeResetContext()));
}

std::shared_ptr<StudioResetContext> StudioOpening::MakeResetContext() {
  auto context = std::make_shared<StudioResetContext>();
  StudioResetContext& c = *context;
  c.activeTab = activeTab_;
  // The dialogs name a tab as its header reads.
  for (std::size_t i = 0; i < c.tabTitles.size(); ++i) {
    const auto* header = root_->Q<engine::TextElement>(StudioEditorNames::kTabHeaderPrefix + std::to_string(i));
    c.tabTitles[i] = header != nullptr ? header->text() : std::string();
  }
  c.descriptorName = options_.descriptor->Name;
  c.hasSecondaryName = options_.secondaryName.has_value();
  c.secondaryName = options_.secondaryName.value_or(std::string());
  c.definition = std::dynamic_pointer_cast<const SkeletonDefinitionA>(options_.descriptor->definition);
  c.bodyRows = jointPanels_->bodyRows;
  c.fingerRows = jointPanels_->fingerRows;
  c.jointNames = jointPanels_->bodyRows->BoneNames();
  c.bonesParents = boneParents_;
  c.showDialog = options_.showDialog;
  c.weightsPanel = jointPanels_->weightsPanel;

  const std::weak_ptr<StudioOpening> weak = weak_from_this();
  const auto live = [weak]() -> std::shared_ptr<StudioOpening> {
    auto opening = weak.lock();
    return opening != nullptr && opening->open_ && !opening->stopRequested_ ? opening : nullptr;
  };
  c.isOpen = [live] { return live() != nullptr; };
  c.runAutoMapping = [live]() -> std::shared_ptr<SkeletonDefinitionA> {
    const auto o = live();
    return o != nullptr ? o->RunAutoMapping() : nullptr;
  };
  c.clearJointSelection = [live] {
    if (const auto o = live()) o->ClearSelection();
  };
  c.resetConfiguration = [live] {
    const auto o = live();
    if (ConfigEditorModel* editor = o != nullptr ? o->Editor() : nullptr) editor->ResetOptionsToDefaults();
  };
  // The limbs tab resets the leg and arm options, the weights tab the hand options (without the
  // section neither has options to reset); a reset list rebuilds the joint set-up through its own
  // change (rebuildJointSetup stays empty).
  if (optionsView_ != nullptr) {
    c.createOptions = [live](bool forWeightsTab) {
      if (const auto o = live(); o != nullptr && o->optionsView_ != nullptr) o->optionsView_->ResetToDefaults(forWeightsTab);
    };
  }
  return context;
}

std::shared_ptr<SkeletonDefinitionA> StudioOpening::RunAutoMapping() {
  const engine::Ref<AvatarComponent>& avatar = jointView_ != nullptr ? jointView_->Avatar() : nullptr;
  if (avatar == nullptr || avatar->rig == nullptr) return nullptr;
  std::shared_ptr<ISkeletonDefinitionA> made;
  try {
    avatar->rig->ApplyRestPose();
    const SolverHost::DefinitionCallback keep = [&made](std::shared_ptr<ISkeletonDefinitionA> definition) {
      made = std::move(definition);
    };
    engine::IEnumerator routine = SolverHost::CreateRoutine(RigMappingAsset::Instance(), avatar->rig, keep);
    while (routine.MoveNext()) {
    }
  } catch (const std::exception& error) {
    // Reported by the reset as no mapping result.
    engine::Debug::LogError(std::string(StudioViewTexts::kAutoMappingFailed) + error.what());
    return nullptr;
  }
  return std::dynamic_pointer_cast<SkeletonDefinitionA>(made);
}

}  // namespace appweave
