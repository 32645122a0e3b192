// The studio's reset and mirror flows. The reset asks for confirmation and resets the active tab;
// on the two joint tabs it first compares a proposed assignment with the other list and, on a
// conflict, only explains it. The proposal is the set-up's own links (a copy) or, without them,
// the automatic mapping's result; it is kept apart and never written into the set-up being
// edited, which only apply changes. Without a mapping result, or without a way to ask, a warning
// is posted, nothing is reset and the report says so. The mirror copies the first side's bones of a list to the other
// side and reports the outcome. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/framework/seams/DialogPanel.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/core/Ref.h"

namespace appweave {

class JointRecordCatalog;
class SkeletonDefinitionA;
class SolverWeightsPanel;

// What the reset reads and calls of one studio opening; the routine holds it for its run.
struct StudioResetContext {
  std::int32_t activeTab = 0;
  std::array<std::string, 5> tabTitles;
  std::string descriptorName;
  bool hasSecondaryName = false;
  std::string secondaryName;
  // The set-up being edited: read only here.
  std::shared_ptr<const SkeletonDefinitionA> definition;
  // Runs the automatic mapping to completion; null when it gives no definition.
  std::function<std::shared_ptr<SkeletonDefinitionA>()> runAutoMapping;
  std::shared_ptr<JointRecordCatalog> bodyRows;
  std::shared_ptr<JointRecordCatalog> fingerRows;
  std::vector<std::string> jointNames;       // by bone
  std::vector<std::int32_t> bonesParents;    // by bone
  // Shows a dialog (title, text, first button, second button or null); ends when it is closed.
  // Null: the reset cannot ask, so it posts a warning and resets nothing.
  std::function<engine::IEnumerator(std::string, std::string, std::shared_ptr<ui::DialogButton>,
                                    std::shared_ptr<ui::DialogButton>)>
      showDialog;
  // Whether the studio is still open when the confirmation ends (null: it is); a studio closed
  // meanwhile is not reset.
  std::function<bool()> isOpen;
  // The tabs' reset effects beside the joint lists and the weights.
  std::function<void()> clearJointSelection;
  std::function<void(bool forWeightsTab)> createOptions;
  std::function<void()> resetConfiguration;
  std::function<void(const std::shared_ptr<SkeletonDefinitionA>&)> rebuildJointSetup;
  std::shared_ptr<SolverWeightsPanel> weightsPanel;
};

namespace StudioResetFlows {

inline constexpr std::int32_t kBodyTab = 0;
inline constexpr std::int32_t kLimbsTab = 1;
inline constexpr std::int32_t kFingerTab = 3;

using DialogShower = decltype(StudioResetContext::showDialog);
// The reset's dialogs shown by the dialog page's component over page.
DialogShower ShowDialogsOn(engine::Ref<ui::DialogPanel> dialog, engine::Ref<ui::UiPagePanel> page);

// One run of the reset of context's active tab (unstarted).
engine::IEnumerator ResetTabRoutine(std::shared_ptr<StudioResetContext> context);

// Mirrors list's first side onto the other through mirror (bone -> mirrored bone; null: the
// avatar has none), posts the outcome and reports it under tabName.
void MirrorJointList(JointRecordCatalog& list, const std::vector<std::int32_t>* mirror, const std::string& tabName);

}  // namespace StudioResetFlows
}  // namespace appweave
