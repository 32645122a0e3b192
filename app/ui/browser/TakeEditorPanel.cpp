/*
 * Answers what the page's sections ask: which take is selected, which clip is loaded for it, how a
 * time is written and whether a take's mode suits the character. The selection is not stored in
 * the panel: it is the Selected flag on the current workspace's takes, looked up anew on each
 * call. GetLoadedClip builds on that lookup.
 */
#include "app/ui/browser/TakeEditorPanel.h"

#include <cmath>
#include <cstdio>

#include "app/avatar/AvatarSlot.h"
#include "app/core/AppState.h"
#include "app/core/Workspace.h"
#include "app/ui/browser/TakeDetailsSection.h"
#include "app/ui/browser/TakeEditorTexts.h"
#include "app/ui/browser/TakeListSection.h"
#include "app/ui/browser/TakeTimeline.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/ui/framework/MessageQueue.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/core/GameObject.h"

namespace appweave::browser {

TakeEditorPanel::TakeEditorPanel() = default;
TakeEditorPanel::~TakeEditorPanel() = default;

engine::VisualElement& TakeEditorPanel::GetTakeListContainer() {
  return ui::ElementQuery::Require(GetRootElement(*this), TakeEditorTexts::kTakeListContainer);
}

engine::ListView& TakeEditorPanel::GetTakeListView() {
  engine::VisualElement& container = GetTakeListContainer();
  auto* list = container.Q<engine::ListView>();
  if (list == nullptr) throw engine::NullReferenceException("TakeEditorPanel: the take list has no list view");
  return *list;
}

engine::Ref<ContextMenuPanel> TakeEditorPanel::GetContextMenuPanel() const {
  return gameObject()->GetComponent<ContextMenuPanel>();
}

// Hands out the workspace's own list, so changes made through the reference change the workspace.
// Throws when none is open, where GetSelectedTake answers null.
std::vector<std::shared_ptr<TakeRecord>>& TakeEditorPanel::GetTakes() {
  if (!AppState::CurrentWorkspace) throw engine::NullReferenceException("TakeEditorPanel: no workspace is open");
  return AppState::CurrentWorkspace->Takes;
}

std::shared_ptr<TakeRecord> TakeEditorPanel::GetSelectedTake() {
  if (!AppState::CurrentWorkspace) return nullptr;
  // The first flagged take in list order wins.
  for (const auto& take : AppState::CurrentWorkspace->Takes) {
    if (take && take->Selected) return take;
  }
  return nullptr;
}

std::shared_ptr<RecordedClip> TakeEditorPanel::GetLoadedClip() const {
  if (!mainController || !mainController->PrimarySlot) return nullptr;
  const std::shared_ptr<TakeRecord> selected = GetSelectedTake();
  // After a new selection the slot may still hold the earlier take's clip; comparing ShownTake
  // keeps that clip from passing as the new take's.
  if (!selected || mainController->ShownTake != selected) return nullptr;
  const auto view = std::dynamic_pointer_cast<RecordedClipView>(mainController->PrimarySlot->clip());
  return view ? view->Clip() : nullptr;
}

// Parts are cut off, not rounded: 75.5 gives 1, 15 and 50, and 59.999 gives 0, 59 and 99, so the
// seconds part does not reach 60.
std::string TakeEditorPanel::FormatTime(float seconds) {
  if (!(seconds >= 0.0f)) seconds = 0.0f;  // NaN and negatives show as zero
  const auto whole = static_cast<long long>(seconds);
  const auto hundredths = static_cast<long long>(static_cast<double>(seconds) * 100.0) % 100;
  char text[48];
  std::snprintf(text, sizeof text, TakeEditorTexts::kTimeFormat.data(), static_cast<int>(whole / 60),
                static_cast<int>(whole % 60), static_cast<int>(hundredths));
  return text;
}

std::optional<std::string> TakeEditorPanel::GetTakeModeName(const TakeRecord& take) {
  if (!take.SettingsSnapshot || !take.SettingsSnapshot->PoseModeEnabled) return std::nullopt;
  return SettingsEnums::PoseModeName(take.SettingsSnapshot->PoseMode);
}

// A take without an enabled pose mode suits any character; otherwise the current set-up has to
// contain the take's mode.
bool TakeEditorPanel::IsTakeCompatible(const TakeRecord& take) const {
  if (!take.SettingsSnapshot || !take.SettingsSnapshot->PoseModeEnabled) return true;
  // Without a set-up nothing is offered.
  if (!mainController || !mainController->CharacterSetup) return false;
  return mainController->CharacterSetup->Contains(take.SettingsSnapshot->PoseMode);
}

}  // namespace appweave::browser
