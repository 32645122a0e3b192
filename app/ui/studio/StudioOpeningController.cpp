// The studio opening's state object: a `StudioController` over the opening's two views, its two
// joint lists with their pictures and the body-shape values, with the step hooks filled from what
// the opening holds (the clip set, the views' own objects, the weights section, the finger rows),
// and the playback loop's preview steps (rebuilding the preview's definition, copying its pose).
#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "app/foundation/Errors.h"
#include "app/ik/ProfilePresets.h"
#include "app/pose/SolverDataC.h"
#include "app/solver_gen1/SkeletonDefinitionA.h"
#include "app/ui/studio/ConfigEditorModel.h"
#include "app/ui/studio/ConfigEditorPanel.h"
#include "app/ui/studio/MainInitRoutine.h"
#include "app/ui/studio/StudioController.h"
#include "app/ui/studio/StudioViewTexts.h"
#include "app/ui/studio/seams/StudioPanels.h"
#include "platform/engine/base/Debug.h"

namespace appweave {
namespace {

// The whole-body built-in clip, whose character the avatar step poses.
constexpr std::int32_t kBodyClip = 1;

// The opening has no row list of its own: bones are hovered and picked in the joint view, so its
// object list shows no rows and takes no marks.
class ViewOnlyObjectList final : public StudioObjectList {
 public:
  bool IsShown() const override { return false; }
  std::int32_t PointerRow() const override { return -1; }
  void HoverRow(std::int32_t) override {}
  void SelectRow(std::int32_t, bool) override {}
  void SetChainMarks(const std::vector<std::int32_t>&) override {}
};

}  // namespace

StudioOpening::~StudioOpening() = default;

void StudioOpening::BuildController() {
  const auto definition = std::dynamic_pointer_cast<SkeletonDefinitionA>(options_.descriptor->definition);
  if (definition == nullptr || definition->Data() == nullptr) {
    throw ArgumentMissingError("the studio's state needs the avatar's definition with its solver data");
  }
  const SolverDataC& data = *definition->Data();
  // A definition without a body profile is edited from the default one.
  // The configuration editor's model when the document has one, else a model of our own.
  if (configPanel_ == nullptr) {
    editor_ = std::make_unique<ConfigEditorModel>(data.Profile ? *data.Profile : ProfileCurveSet(),
                                                  *ProfilePresets::CreateAlternate(), ConfigOptionValues::From(data));
  }
  objectList_ = std::make_unique<ViewOnlyObjectList>();
  controller_ = std::make_unique<StudioController>();
  StudioController& c = *controller_;
  StudioJointPanels& panels = *jointPanels_;

  c.objectList = objectList_.get();
  c.mainView = jointView_.get();
  c.previewView = previewView_.get();
  if (options_.bindPreview) previewView_->SetBindOverride(options_.bindPreview);
  c.firstList = panels.bodyRows.get();
  c.secondList = panels.fingerRows.get();
  c.detailPanel1 = panels.bodyMap.get();
  c.detailPanel2 = panels.handMapA.get();
  c.detailPanel3 = panels.handMapB.get();
  c.configEditor = configPanel_ != nullptr ? &configPanel_->Model() : editor_.get();
  c.definitionSource = definition;
  c.hierarchy = boneParents_;
  c.skeletonOptions = &definition->OptionsA();
  c.stepClips.assign(panels.tabClipEntries.begin(), panels.tabClipEntries.end());
  if (options_.clipSet != nullptr) c.clipTexts = options_.clipSet->GetMessages();

  const std::weak_ptr<StudioOpening> weak = weak_from_this();
  // Every hook reaches a live opening that has not been torn down.
  const auto live = [weak]() -> std::shared_ptr<StudioOpening> {
    auto opening = weak.lock();
    return opening != nullptr && !opening->stopRequested_ ? opening : nullptr;
  };
  c.startRoutine = [live](engine::IEnumerator routine) {
    if (const auto o = live(); o != nullptr && o->host_ != nullptr) o->host_->StartCoroutine(std::move(routine));
  };
  c.hasSideEntries = [&c](bool side) { return c.HasSideEntries(side); };
  c.isClipAvailable = [live](std::int32_t clip) {
    const auto o = live();
    return o != nullptr && o->IsClipAvailable(clip);
  };
  c.clipDuration = [live] {
    const auto o = live();
    return o != nullptr ? o->ClipDuration(o->activeClipEntry_) : 0.0f;
  };
  c.jointEntryCount = [&c](std::int32_t jointType) -> std::size_t {
    if (!c.currentDefinition) return 0;
    const auto slot = c.currentDefinition->GetJointSlot(jointType);
    return slot ? slot->Entries().size() : 0;
  };

  // The four step hooks.
  c.prepareStep = [live](std::int32_t step, std::int32_t clip) {
    if (const auto o = live()) o->PrepareStep(step, clip);
  };
  c.showDefaultObjects = [live] {
    if (const auto o = live()) o->ShowDefaultObjects();
  };
  // The weights section shows while the set-up maps a finger.
  c.setListRows = [live](const DiagramChains& chains) {
    if (const auto o = live(); o != nullptr && o->jointPanels_->weightsPanel) {
      o->jointPanels_->weightsPanel->RefreshVisibility(&chains);
    }
  };
  c.setSecondListHints = [live](const std::vector<std::optional<std::string>>& hints) {
    if (const auto o = live()) o->jointPanels_->fingerRows->SetHints(hints);
  };

  // The set-up follows the lists; the preview follows the body-shape values.
  for (JointRecordCatalog* list : {panels.bodyRows.get(), panels.fingerRows.get()}) {
    list->changed.Add([live] {
      if (const auto o = live()) o->controller_->RebuildJointSetup();
    });
  }
  c.configEditor->SettingsChanged.Add([live] {
    if (const auto o = live()) o->controller_->ApplySettingsToViews();
  });
  c.RebuildJointSetup();
}

ConfigEditorModel* StudioOpening::Editor() const {
  return configPanel_ != nullptr ? &configPanel_->Model() : editor_.get();
}

void StudioOpening::PrepareStep(std::int32_t step, std::int32_t clip) {
  if (clip != 0 && IsClipAvailable(clip)) SampleClip(clip, 0.0f);
  previewView_->PoseFromLocalMatrices(controller_->localMatrices);
  if (step == PlaybackLoop::kAvatarTab && IsClipAvailable(kBodyClip)) {
    controller_->CopyReferencePose(jointView_->GetAvatarJoints());
  }
}

void StudioOpening::ShowDefaultObjects() {
  jointView_->ShowDefaultObjects();
  previewView_->ShowDefaultObjects();
}

// Pending while a list, weight or option-flag change waits (the opening's flag) or the state object
// asks for a binding (a body-shape edit with no bound copy to write into).
bool StudioOpening::SetupPending() const {
  return setupPending_ || (controller_ != nullptr && controller_->previewDirty);
}

void StudioOpening::SetSetupPending(bool pending) {
  setupPending_ = pending;
  if (controller_ != nullptr) controller_->previewDirty = pending;
}

bool StudioOpening::RebuildSolverSetup() {
  if (previewView_ == nullptr || controller_ == nullptr) return false;
  const std::shared_ptr<SolverWeightsPanel>& weights = jointPanels_->weightsPanel;
  previewFailed_ = false;
  bool bound = false;
  try {
    // A working copy of the set-up the lists describe, with copied options, the weights and the
    // body shape: the live definition changes only on apply.
    bound = controller_->ApplyOptionsToReference([weights](SolverDataC& data) {
      if (weights) weights->ApplyTo(&data);
    });
  } catch (const std::exception& error) {
    // A set-up the solver refuses leaves the preview unsolved; the loop goes on.
    engine::Debug::LogError(std::string(StudioViewTexts::kPreviewFailed) + error.what());
  }
  if (!bound) {
    if (const auto* source = dynamic_cast<const SkeletonDefinitionA*>(options_.descriptor->definition.get())) {
      previewView_->ApplyLocalMatrices(source->BoneLocalMatrices());
    }
  }
  return bound;
}

void StudioOpening::MirrorAvatarPose() {
  if (controller_ != nullptr) controller_->CopyReferencePose(jointView_->GetAvatarJoints());
}

}  // namespace appweave
