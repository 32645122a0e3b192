/*
 * Resets one studio tab after a confirmation and mirrors one joint list, posting messages and
 * telemetry for both. The reset stops early when it cannot ask or has nothing to reset; on the two
 * joint tabs it also builds a proposal and checks it against the other list before asking. Only a
 * confirmed answer reaches the step that changes lists, options or weights, and that step applies
 * the same proposal that was checked. Each way the reset returns sends one report, except when the
 * studio was closed during the question. The mirror asks nothing and finishes within its call.
 */
#include "app/ui/studio/StudioResetFlows.h"

#include <map>
#include <optional>

#include "app/core/seams/MessageQueueSeam.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/solver_gen1/SkeletonDefinitionA.h"
#include "app/ui/framework/UiPagePanel.h"
#include "app/ui/studio/JointConflicts.h"
#include "app/ui/studio/JointRecordCatalog.h"
#include "app/ui/studio/SolverWeightsPanel.h"
#include "app/ui/studio/StudioPanelTexts.h"
#include "app/ui/studio/data/StudioStaticData.h"

namespace appweave::StudioResetFlows {
namespace {

namespace T = StudioPanelTexts;

constexpr std::int32_t kStudioCategory = 16;
constexpr std::int32_t kOutcomeKind = 0;

// Null leaves the value at its default, so the key stays in the payload without a text; a
// std::string must not be built from null.
TelemetryValue TextOrNone(const char* text) {
  TelemetryValue value;
  if (text != nullptr) value = std::string(text);
  return value;
}

// A null reason means there is nothing to explain, as after a confirmed reset. The tab must have
// an entry in the telemetry names, or at() throws.
void ReportReset(std::int32_t tab, bool success, const char* reason) {
  TelemetryProperties payload;
  payload.emplace_back(T::kKeyTab, std::string(StudioStaticData::kTabTelemetryNames.at(static_cast<std::size_t>(tab))));
  payload.emplace_back(T::kKeySetting, std::string(T::kResetControl));
  payload.emplace_back(T::kKeySuccess, success);
  payload.emplace_back(T::kKeyReason, TextOrNone(reason));
  Telemetry::Send(kStudioCategory, kOutcomeKind, payload);
}

// Replaces the first "{0}", then the first "{1}", and skips a key the format lacks, so kMirrorDone
// needs no second value. With "3" and "a, b", kMirrorPartly ends in "these were left as they are:
// a, b". The first value is in place before "{1}" is searched for, so it must not contain that key
// itself; the callers pass a number.
std::string Fill(std::string format, const std::string& first, const std::string& second = {}) {
  for (const auto& [key, value] : {std::pair<std::string, std::string>{"{0}", first}, {"{1}", second}}) {
    const std::size_t at = format.find(key);
    if (at != std::string::npos) format.replace(at, key.size(), value);
  }
  return format;
}

// A definition without joint slot links counts as none and leads to the automatic mapping. Null
// comes back when there is no mapping function or it gives nothing, and ResetTabRoutine then stops
// before asking.
std::shared_ptr<SkeletonDefinitionA> MakeProposal(const StudioResetContext& c) {
  if (c.definition && !c.definition->JointSlotLinks().empty()) return SkeletonDefinitionA::CreateFromObject(*c.definition);
  return c.runAutoMapping ? c.runAutoMapping() : nullptr;
}

// The proposal is null except on the body and finger tabs, so only those two cases may dereference
// it.
void ApplyReset(StudioResetContext& c, std::int32_t tab, const std::shared_ptr<SkeletonDefinitionA>& proposal) {
  switch (tab) {
    case kBodyTab:
      c.bodyRows->SetFromDefinition(*proposal);
      if (c.clearJointSelection) c.clearJointSelection();
      break;
    case kLimbsTab:
      // Called without a null check because ResetTabRoutine turns this tab away when createOptions
      // is empty.
      c.createOptions(false);
      break;
    case 2:
      if (c.resetConfiguration) c.resetConfiguration();
      break;
    case kFingerTab:
      if (c.rebuildJointSetup) c.rebuildJointSetup(proposal);
      c.fingerRows->SetFromDefinition(*proposal);
      if (c.clearJointSelection) c.clearJointSelection();
      break;
    // In practice tab 4: the lookup in the five tab titles has already thrown for an index outside
    // 0 to 4.
    default:
      if (c.createOptions) c.createOptions(true);
      if (c.weightsPanel) c.weightsPanel->ResetToDefaults();
      break;
  }
}

}  // namespace

DialogShower ShowDialogsOn(engine::Ref<ui::DialogPanel> dialog, engine::Ref<ui::UiPagePanel> page) {
  return [dialog, page](std::string title, std::string text, std::shared_ptr<ui::DialogButton> first,
                        std::shared_ptr<ui::DialogButton> second) {
    // The text is passed before the title here, while the shower itself takes the title first;
    // both are strings, so a swap would still compile.
    return dialog->MessageRoutine(*page, std::move(text), std::move(title), std::move(first), std::move(second));
  };
}

engine::IEnumerator ResetTabRoutine(std::shared_ptr<StudioResetContext> context) {
  // The coroutine keeps its by-value context parameter for the whole run, so this reference stays
  // valid across the yields.
  StudioResetContext& c = *context;
  // Copied once, so a change of the active tab while a dialog is open does not alter which tab is
  // reset and reported.
  const std::int32_t tab = c.activeTab;
  const std::string& tabTitle = c.tabTitles.at(static_cast<std::size_t>(tab));
  if (!c.showDialog) {
    MessageQueue::Post(T::kResetNoDialogWarning, MessageKind::Warning);
    ReportReset(tab, false, T::kResetNoDialogReason);
    co_return;
  }
  // The limbs tab resets nothing but its options: without them a reset would report a change it
  // never makes.
  if (tab == kLimbsTab && !c.createOptions) {
    MessageQueue::Post(T::kResetNoOptionsWarning, MessageKind::Warning);
    ReportReset(tab, false, T::kResetNoOptionsReason);
    co_return;
  }
  std::shared_ptr<SkeletonDefinitionA> proposal;
  if (tab == kBodyTab || tab == kFingerTab) {
    proposal = MakeProposal(c);
    if (!proposal) {
      MessageQueue::Post(T::kResetNoMappingWarning, MessageKind::Warning);
      ReportReset(tab, false, T::kResetNoMappingReason);
      co_return;
    }
    const bool body = tab == kBodyTab;
    // The list being reset is represented by the proposal and the other by its present rows. A
    // body reset thus compares the proposed body bones with the fingers as assigned now, and
    // nothing has changed yet if they clash.
    const std::map<std::int32_t, std::int32_t> bodyMap =
        body ? c.bodyRows->GetKeypointToBoneMapFrom(*proposal) : c.bodyRows->GetKeypointToBoneMap();
    const std::map<std::int32_t, std::int32_t> fingerMap =
        body ? c.fingerRows->GetKeypointToBoneMap() : c.fingerRows->GetKeypointToBoneMapFrom(*proposal);
    const std::optional<std::string> conflicts =
        JointConflicts::DescribeConflicts(bodyMap, fingerMap, c.jointNames, c.bonesParents);
    if (conflicts) {
      auto ok = std::make_shared<ui::DialogButton>(ui::DialogButton{T::kConflictButton, 0, false});
      const std::string text = *conflicts + T::kConflictSeparator +
                               (body ? T::kConflictBodySentence : T::kConflictFingerSentence) + T::kConflictEnding;
      co_yield c.showDialog(T::kConflictTitlePrefix + tabTitle, text, ok, nullptr);
      ReportReset(tab, false, T::kResetConflictReason);
      co_return;
    }
  }
  // The routine keeps its own pointer to this button, because the answer is read from it after the
  // dialog ends.
  auto confirm = std::make_shared<ui::DialogButton>(ui::DialogButton{T::kResetConfirmLabel, 2, false});
  auto cancel = std::make_shared<ui::DialogButton>(ui::DialogButton{T::kResetCancelLabel, 1, false});
  const std::string text = c.hasSecondaryName ? T::kResetTextSecondary[0] + c.secondaryName + T::kResetTextSecondary[1] +
                                                    c.descriptorName + T::kResetTextEnding
                                              : T::kResetTextPlain + c.descriptorName + T::kResetTextEnding;
  co_yield c.showDialog(T::kResetTitlePrefix + tabTitle + T::kResetTitleSuffix, text, confirm, cancel);
  // The lists and panels of a studio closed while it asked are gone: nothing to reset or report.
  if (c.isOpen && !c.isOpen()) co_return;
  // Anything but a press of the confirm button, such as the dialog closing without one, is
  // reported as cancelled.
  const bool confirmed = confirm->Pressed;
  // Sent before the reset is applied, so success here says that the user confirmed.
  ReportReset(tab, confirmed, confirmed ? nullptr : T::kResetCancelledReason);
  if (confirmed) ApplyReset(c, tab, proposal);
}

void MirrorJointList(JointRecordCatalog& list, const std::vector<std::int32_t>* mirror, const std::string& tabName) {
  TelemetryProperties payload;
  payload.emplace_back(T::kKeyTab, tabName);
  payload.emplace_back(T::kKeySetting, std::string(T::kMirrorControl));
  if (mirror == nullptr) {
    MessageQueue::Post(T::kMirrorNoData, MessageKind::Error);
    payload.emplace_back(T::kKeySuccess, false);
    payload.emplace_back(T::kKeyReason, std::string(T::kMirrorNoDataReason));
    // The count keys are sent without values, which keeps "not attempted" distinct from a count of
    // 0.
    payload.emplace_back(T::kKeyAppliedCount, TextOrNone(nullptr));
    payload.emplace_back(T::kKeyRejectedCount, TextOrNone(nullptr));
    Telemetry::Send(kStudioCategory, kOutcomeKind, payload);
    return;
  }
  const auto [applied, rejected] = list.MirrorFirstSide(*mirror);
  if (!rejected.empty()) {
    // Starting from front() needs the non-empty check above; the loop then adds a separator before
    // each further label.
    std::string labels = rejected.front();
    for (std::size_t i = 1; i < rejected.size(); ++i) labels += T::kMirrorLabelSeparator + rejected[i];
    MessageQueue::Post(Fill(T::kMirrorPartly, std::to_string(applied), labels), MessageKind::Warning);
  } else {
    MessageQueue::Post(Fill(T::kMirrorDone, std::to_string(applied)), MessageKind::Success);
  }
  payload.emplace_back(T::kKeySuccess, applied > 0);
  // The order of the tests matters: 0 applied with 2 refused reports failure as "nothing_applied",
  // while 3 applied with 2 refused reports success with the reason "rejected". The reason stays
  // empty only when some were applied and none refused.
  const char* reason = applied == 0 ? T::kMirrorNoneAppliedReason : !rejected.empty() ? T::kMirrorRejectedReason : nullptr;
  payload.emplace_back(T::kKeyReason, TextOrNone(reason));
  payload.emplace_back(T::kKeyAppliedCount, applied);
  payload.emplace_back(T::kKeyRejectedCount, static_cast<std::int32_t>(rejected.size()));
  Telemetry::Send(kStudioCategory, kOutcomeKind, payload);
}

}  // namespace appweave::StudioResetFlows
