// The studio controller's joint set-up: the definition rebuilt from the user's picks, shown in the
// diagrams, the options, the set-up list and the warnings, then the set-up stage and the guide
// preview.
#include <algorithm>

#include "app/pose/JointSetupBuilder.h"
#include "app/pose/SolverDataC.h"
#include "app/ui/studio/ConfigEditorModel.h"
#include "platform/engine/base/JsonUtility.h"
#include "app/solver_gen1/MirrorSetupStage.h"
#include "app/solver_gen1/SkeletonDefinitionA.h"
#include "app/solver_gen1/SkeletonOptions.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/studio/PropertyRowsPanel.h"
#include "app/ui/studio/SetupReportText.h"
#include "app/ui/studio/StudioController.h"
#include "platform/engine/ui/TextElement.h"

namespace appweave {
namespace {

constexpr std::int32_t kSideTypes[2] = {4, 5};  // side true, side false
constexpr std::int32_t kFirstListStep = 0;
constexpr std::int32_t kSecondListStep = 3;
constexpr std::int32_t kHandsStep = 4;

}  // namespace

// A missing definition, a missing slot and a slot without entries all give the same answer, false.
bool StudioController::HasJointEntries(std::int32_t jointType) const {
  if (!currentDefinition) return false;
  const auto slot = currentDefinition->GetJointSlot(jointType);
  return slot && !slot->Entries().empty();
}

bool StudioController::HasSideEntries(bool side) const { return HasJointEntries(side ? kSideTypes[0] : kSideTypes[1]); }

// Without a definition there is no report. Keypoints are shown by their number when no name lookup
// is set.
std::optional<std::string> StudioController::BuildSetupReport() const {
  if (!currentDefinition) return std::nullopt;
  const auto hasEntries = [this](std::int32_t jointType) { return HasJointEntries(jointType); };
  const auto displayName = [this](std::int32_t keypoint) {
    return keypointDisplayName ? keypointDisplayName(keypoint) : std::to_string(keypoint);
  };
  return SetupReportText::SetupSummary(requiredJoints, hasEntries, CollectPickedIds(), displayName, avatarName);
}

// The options go out to JSON text and back into a fresh object, so the copy shares nothing with
// its source. A field that the JSON doesn't carry keeps its default.
SkeletonOptions StudioController::CopySkeletonOptions(const SkeletonOptions& options) {
  SkeletonOptions copy;
  engine::JsonUtility::FromJsonOverwrite(engine::JsonUtility::ToJson(options), copy);
  return copy;
}

// Returns null without a current definition. Missing options are replaced by default ones, so the
// copy has options set in either case.
std::shared_ptr<SkeletonDefinitionA> StudioController::MakeDefinitionCopy(
    const std::function<void(SolverDataC&)>& applyListPanel) const {
  if (!currentDefinition) return nullptr;
  const std::shared_ptr<SkeletonDefinitionA> copy = SkeletonDefinitionA::Create(currentDefinition.get());
  copy->SetOptions(std::make_shared<SkeletonOptions>(CopySkeletonOptions(skeletonOptions ? *skeletonOptions : SkeletonOptions{})));
  if (const std::shared_ptr<SolverDataC>& data = copy->Data()) {
    // The list panel writes first and the editor second, so where both set the same value the
    // editor's stands.
    if (applyListPanel) applyListPanel(*data);
    if (configEditor != nullptr) configEditor->ApplyTo(*data);
  }
  return copy;
}

// No current definition gives an empty string, not an empty JSON object.
std::string StudioController::ExportDefinitionJson(const std::function<void(SolverDataC&)>& applyListPanel) const {
  const std::shared_ptr<SkeletonDefinitionA> copy = MakeDefinitionCopy(applyListPanel);
  return copy ? copy->ToJson() : std::string();
}

// Starts from definitionSource on each call and not from the last result, then applies the present
// picks. The definition must be built before the warning and the hints, because HasSideEntries
// reads it.
void StudioController::RebuildJointSetup() {
  currentDefinition = SkeletonDefinitionA::Create(definitionSource.get());
  std::vector<std::pair<std::int32_t, std::int32_t>> picks;
  for (const auto& [keypoint, node] : CollectPickedIds()) picks.emplace_back(keypoint, node);
  const JointSetupResult s = JointSetupBuilder::Build(*currentDefinition, hierarchy, picks, builderInput);
  jointLabels = s.messages;
  jointChains = s.chains;
  // A negative trunkEnd marks the set-up as invalid. The chains are still stored and shown, but
  // BuildAvatarOverlays makes nothing from them.
  setupValid = s.trunkEnd >= 0;
  for (PropertyRowsPanel* diagram : diagramPanels) {
    if (diagram != nullptr) diagram->Show(jointChains, setupValid, nullptr);
  }
  if (setListRows) setListRows(jointChains);

  // The arguments say which side is missing, hence the negation.
  const std::optional<std::string> warning = SetupReportText::SideWarning(!HasSideEntries(true), !HasSideEntries(false));
  if (sideWarning != nullptr) {
    sideWarning->SetText(warning.value_or(std::string()));
    // Without a warning the element is both emptied and hidden, so an old text can't reappear with
    // it.
    ui::UiPanelBase::SetShown(warning.has_value(), *sideWarning);
  }
  if (setSecondListHints && secondList != nullptr) {
    std::vector<std::optional<std::string>> hints;
    for (std::int32_t i = 0; i < secondList->RecordCount(); ++i) {
      // One hint is added per record, even when there is nothing to say, so that hint i belongs to
      // record i.
      hints.push_back(SetupReportText::RecordHint(secondList->RecordName(i), [this](bool side) { return HasSideEntries(side); }));
    }
    setSecondListHints(hints);
  }
  // Comes last because it reads the definition, the labels and the chains stored above.
  RefreshJointMarks();
}

void StudioController::RefreshJointMarks() {
  std::vector<std::int32_t> ids;
  // Only steps 0 and 3 have a record list. In other steps the empty id list is still passed on to
  // MarkObjects.
  RecordCatalog* source = mode == kFirstListStep ? firstList : mode == kSecondListStep ? secondList : nullptr;
  if (source != nullptr) {
    for (std::int32_t i = 0; i < source->RecordCount(); ++i) {
      const std::int32_t id = source->ObjectOfRecord(i);
      // Negative ids stand for records without an object, and an object used by several records is
      // marked once: 7, -1, 7, 3 gives 7, 3.
      if (id >= 0 && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
  }
  if (mainView != nullptr) mainView->MarkObjects(ids);
  if (!currentDefinition) return;

  const SkeletonOptions defaults;
  const MirrorSetupResult m = MirrorSetupStage::Run(*currentDefinition, hierarchy, skeletonOptions ? *skeletonOptions : defaults);
  // Steps 3 and 4 take the labels filed under code 1 and the other steps those under code 0. The
  // builder's rows come first, then the mirror stage's, then the clip's texts while a clip is
  // chosen.
  const std::int32_t code = mode == kSecondListStep || mode == kHandsStep ? 1 : 0;
  std::vector<JointLabelList::Row> rows = jointLabels.Find(code);
  for (JointLabelList::Row& row : m.labels.Find(code)) rows.push_back(std::move(row));
  if (clipEntry != 0) {
    for (const std::string& text : clipTexts) rows.push_back({text, false});
  }
  if (setHintRows) setHintRows(rows);

  // The matrices are kept because ApplyOptionsToReference poses the preview from them when a
  // definition can't be bound. The main view is posed right here, while the preview is only marked
  // as out of date.
  localMatrices = m.matrices;
  previewDirty = true;
  if (mainView != nullptr) mainView->PoseFromLocalMatrices(localMatrices);
  BuildGuidePreview(hierarchy, localMatrices, jointChains);
}

}  // namespace appweave
