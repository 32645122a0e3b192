// `StudioJointPanels`: the joint side of one studio opening, built over the studio editor
// document: the body and finger lists, the body picture and the two hand pictures (kept showing
// the lists' assignments), the on/off column of the bone list, the issue list, the hand weights
// section, the two mirror buttons, and the static per-tab data the opening's routines read.
// Dispose tears every part down, each step even when an earlier one failed (failures are logged);
// the destructor runs it. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/pose/JointSetupResult.h"
#include "app/ui/studio/IssueListControl.h"
#include "app/ui/studio/JointRecordCatalog.h"
#include "app/ui/studio/MarkerMapPanel.h"
#include "app/ui/studio/RowToggleColumn.h"
#include "app/ui/studio/SolverWeightsPanel.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/render/Texture.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/VisualElement.h"
#include "platform/engine/ui/VisualTreeAsset.h"

namespace appweave {

class RowListController;
class StudioController;
class SkeletonDefinitionA;
class SolverDataC;
namespace ui {
class UiPanelBase;
}

struct StudioJointPanelsSetup {
  engine::VisualElement* editorRoot = nullptr;  // the editor document's root (required)
  std::vector<std::string> jointNames;           // the avatar's bone names, by bone
  std::vector<std::int32_t> boneParents;         // by bone, -1 for a root
  std::vector<engine::Vector3> bonePositions;    // by bone, for the lists' chain proposals
  const SkeletonDefinitionA* definition = nullptr;  // the assignments shown first (none: empty)
  const SolverDataC* solverData = nullptr;          // the weights' values (required)
  ui::UiPanelBase* panel = nullptr;                 // binds the weights' slider rows (required)
  engine::Ref<engine::Texture> bodyTexture;
  engine::Ref<engine::Texture> handTexture;
  float bodyMarkerSize = 20.0f;
  float handMarkerSize = 14.0f;
  std::shared_ptr<const engine::VisualTreeAsset> issueRowTemplate;  // null: UI/Studio/IssueRow.xml
  RowListController* jointList = nullptr;  // attached; null: no on/off column
  // The avatar's bone mirror list (bone -> mirrored bone); null when it has none.
  std::function<const std::vector<std::int32_t>*()> mirrorData;
};

class StudioJointPanels {
 public:
  explicit StudioJointPanels(const StudioJointPanelsSetup& setup);
  ~StudioJointPanels();
  StudioJointPanels(const StudioJointPanels&) = delete;
  StudioJointPanels& operator=(const StudioJointPanels&) = delete;

  // Pushes both lists' assignments into the pictures (also run on every change of a list).
  void SyncMaps();
  // Makes the lists and pictures the controller's record lists and detail panels (body first,
  // fingers second) and hands their user actions to it: a row's select button or a marker's click
  // picks the row (a marker of an assigned row focuses its bone instead), entering a row or marker
  // hovers it; a press into a weight row's number pauses the clip at the start frame. The
  // controller must outlive the panels or their Dispose.
  void Connect(StudioController& controller);
  // The set-up's messages (and the clip's texts) as the issue list's rows, errors flagged.
  void ShowIssues(const std::vector<JointLabelList::Row>& rows);
  void Dispose();

  std::vector<std::string> bodyRowNames;
  std::vector<std::string> fingerRowNames;
  std::shared_ptr<JointRecordCatalog> bodyRows;
  std::shared_ptr<JointRecordCatalog> fingerRows;
  std::unique_ptr<MarkerMapPanel> bodyMap;
  std::unique_ptr<MarkerMapPanel> handMapA;
  std::unique_ptr<MarkerMapPanel> handMapB;
  std::unique_ptr<RowToggleColumn> rowToggles;
  std::unique_ptr<IssueListControl> issueList;
  std::shared_ptr<SolverWeightsPanel> weightsPanel;
  // (list, its mirror button): the body list's in the body picture, the finger list's in the
  // finger area.
  std::array<std::pair<std::shared_ptr<JointRecordCatalog>, std::shared_ptr<engine::Button>>, 2> listButtons;

  // Static data of the tabs and joints.
  std::array<std::int32_t, 5> tabClipEntries{};
  std::array<std::int32_t, 5> filterIds{};
  std::array<std::int32_t, 5> leftFingerValues{};
  std::array<std::int32_t, 5> rightFingerValues{};
  std::array<std::string, 5> tabTelemetryNames;
  std::vector<std::pair<std::int32_t, std::vector<std::int32_t>>> jointGroups;

 private:
  std::vector<std::function<void()>> unbind_;
};

}  // namespace appweave
