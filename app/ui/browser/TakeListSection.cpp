/*
 * Connects the current workspace's takes to the list view and turns clicks, rename requests, the
 * delete command and menu entries into changes of the records. Two selections exist side by side:
 * the Selected flag of a record, which marks the take the page works with, and the view's own row
 * indices, which can cover several rows and feed delete, export and duplicate. Build stores the
 * workspace in Holder, and the handlers then read Holder->Takes. A routine on the page watches the
 * number of takes and brings the count label and rows up to date.
 */
#include "app/ui/browser/TakeListSection.h"

#include <cstdio>
#include <string>

#include "app/core/AppState.h"
#include "app/core/JsonStore.h"
#include "app/core/StoragePathRules.h"
#include "app/core/seams/MessageQueueSeam.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/foundation/TextUtil.h"
#include "app/foundation/ValueWatch.h"
#include "app/ui/browser/TakeEditorEvents.h"
#include "app/ui/browser/TakeEditorPanel.h"
#include "app/ui/browser/TakeEditorTexts.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/ui/framework/seams/OptionRowBinder.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/ui/Button.h"

namespace appweave::browser {

namespace {

namespace T = TakeEditorTexts;
namespace E = TakeEditorEvents;
using engine::VisualElement;

void SaveWorkspace() {
  if (AppState::CurrentWorkspace) JsonStore::Save(*AppState::CurrentWorkspace);
}

// Compares addresses, so one pass sets the chosen take and clears the others. A null chosen, or
// one that is not in the list, leaves every flag cleared.
void SelectOnly(const std::vector<std::shared_ptr<TakeRecord>>& takes, const TakeRecord* chosen) {
  for (const auto& take : takes) {
    if (take) take->Selected = take.get() == chosen;
  }
}

// Builds the same four keys for an accepted and a refused take; a missing reason or mode becomes
// an empty value instead of a missing key.
TelemetryProperties SelectionReport(const TakeRecord& take, bool success, std::optional<std::string_view> reason) {
  const std::optional<std::string> mode = TakeEditorPanel::GetTakeModeName(take);
  return {{std::string(T::kKeySuccess), success},
          {std::string(T::kKeyReason), reason ? TelemetryValue(std::string(*reason)) : TelemetryValue()},
          {std::string(T::kKeyHasData), TakeEditorPanel::HasData(take)},
          {std::string(T::kKeyMode), mode ? TelemetryValue(*mode) : TelemetryValue()}};
}

}  // namespace

std::vector<std::shared_ptr<TakeRecord>> TakeListSection::SelectedItems() const {
  std::vector<std::shared_ptr<TakeRecord>> items;
  const auto& takes = Holder->Takes;
  for (const int index : View->selectedIndices()) {
    const auto at = static_cast<std::size_t>(index);
    // A negative index turns into a huge number in the cast, so this one comparison drops it along
    // with indices past the end: with three takes, both -1 and 3 are skipped.
    if (at < takes.size() && takes[at]) items.push_back(takes[at]);
  }
  return items;
}

// A click toggles. The order matters: a selected take is released before compatibility is looked
// at, so it can be deselected even if its output target has gone. A refused take leaves the
// previous selection as it was.
void TakeListSection::OnTakeClicked(TakeRecord& take) {
  auto& takes = Holder->Takes;
  if (take.Selected) {
    for (const auto& each : takes) {
      if (each) each->Selected = false;
    }
    Telemetry::Send(E::kCategory, E::kDeselected, {});
    return;
  }
  if (!Owner->IsTakeCompatible(take)) {
    const std::string mode = TakeEditorPanel::GetTakeModeName(take).value_or(std::string());
    // snprintf cuts the message at 511 characters plus the terminator, so a very long take name
    // shortens the text and cannot overrun the buffer.
    char text[512];
    std::snprintf(text, sizeof text, T::kTakeModeErrorFormat.data(), take.Name.c_str(), mode.c_str());
    MessageQueue::Post(text, MessageKind::Error);
    Telemetry::Send(E::kCategory, E::kSelected, SelectionReport(take, false, T::kReasonTargetMissing));
    return;
  }
  SelectOnly(takes, &take);
  Telemetry::Send(E::kCategory, E::kSelected, SelectionReport(take, true, std::nullopt));
}

// The callback holds the take by shared pointer, so the record outlives the edit even if it leaves
// the list meanwhile.
void TakeListSection::BeginRename(VisualElement& row, const std::shared_ptr<TakeRecord>& take) {
  Owner->scrollLayout->BeginInlineEditCore(
      row, true, take->Name,
      [take](const std::string& edited) {
        // The edit ends later than it began, and the workspace may be closed by then.
        if (!AppState::CurrentWorkspace) return;
        const std::string old = take->Name;
        AppState::CurrentWorkspace->RenameTake(take, edited);
        // Compares the record's name after the call, not the typed text, so a rename that left the
        // name unchanged sends no event.
        if (take->Name != old) {
          Telemetry::Send(E::kCategory, E::kChanged, {{std::string(T::kKeySetting), std::string(T::kSettingRename)}});
        }
      },
      &StoragePaths::IsValidNameChar);
}

// Deletes the rows selected in the view, which need not include the flagged take. The flagged
// take's position is noted first, because it can no longer be found once it is removed.
void TakeListSection::DeleteSelected() {
  auto& takes = Holder->Takes;
  int selectedAt = -1;
  for (std::size_t i = 0; i < takes.size(); ++i) {
    if (takes[i] && takes[i]->Selected) {
      selectedAt = static_cast<int>(i);
      break;
    }
  }
  // Collected as records before anything is removed, since removal shifts the indices behind it.
  const std::vector<std::shared_ptr<TakeRecord>> chosen = SelectedItems();
  // Only the index entries go: the take's files stay where they are.
  const auto removed = ui::UiPanelBase::RemoveItems<std::shared_ptr<TakeRecord>>(
      chosen, takes, T::kTakeNoun, [](const std::shared_ptr<TakeRecord>& take) { return take->Name; });
  if (removed.empty()) return;
  Telemetry::Send(E::kCategory, E::kDeleted, {{std::string(T::kKeyCount), static_cast<std::int32_t>(removed.size())}});
  // The old indices would now point at other takes, so the view's selection is dropped.
  View->SetSelection(-1);
  const bool anySelected = TakeEditorPanel::GetSelectedTake() != nullptr;
  if (selectedAt > 0 && !anySelected && !takes.empty()) {
    // Keeps the old position if it still exists, otherwise takes the last one. With A to E, D
    // flagged at 3 and B and D deleted, A, C and E remain; 3 is past the end, so index 2, E, is
    // selected.
    const std::size_t next = static_cast<std::size_t>(selectedAt) < takes.size() ? static_cast<std::size_t>(selectedAt)
                                                                               : takes.size() - 1;
    SelectOnly(takes, takes[next].get());
  }
  SaveWorkspace();
}

void TakeListSection::BuildContextMenu(engine::DropdownMenu& menu) {
  const std::vector<std::shared_ptr<TakeRecord>> items = SelectedItems();
  const auto n = static_cast<std::int32_t>(items.size());
  if (n > 0) {
    char text[128];
    std::snprintf(text, sizeof text, T::kExportCountFormat.data(), static_cast<int>(n),
                  std::string(n == 1 ? T::kTakeNoun : T::kTakesNounLower).c_str());
    TakeListSection* self = this;
    // Captures only the count, for the usage event. The takes are read again when the popup is
    // confirmed, and no export starts here.
    menu.AppendAction(
        text,
        [self, n] {
          Telemetry::Send(E::kCategory, E::kExportMenu,
                          {{std::string(T::kKeySetting), std::string(T::kSettingTakeList)},
                           {std::string(T::kKeyCount), n}});
          ui::UiPanelBase::PlacePopupAtMouse(*self->Owner, *self->ExportPopup);
        },
        engine::DropdownMenu::Status::Normal);
  }
  if (n == 1) {
    TakeListSection* self = this;
    // Holds the record itself, so the entry duplicates this take even if the row selection changes
    // before it is chosen.
    const std::shared_ptr<TakeRecord> take = items.front();
    menu.AppendAction(std::string(T::kDuplicateEntry), [self, take] { self->Duplicate(take); },
                      engine::DropdownMenu::Status::Normal);
  }
}

void TakeListSection::ExportFromPopup(SettingsDataSubsection& options) {
  ui::UiPanelBase::Hide(*ExportPopup);
  Owner->StartExport(SelectedItems(), options, T::kSourceList);
}

std::shared_ptr<TakeListSection> TakeListSection::Build(TakeEditorPanel& page) {
  auto section = std::make_shared<TakeListSection>();
  section->Owner = &page;
  // Held for the section's lifetime: the list stays with the workspace that was open at the build,
  // even if AppState later points to another.
  section->Holder = AppState::CurrentWorkspace;
  if (!section->Holder) throw engine::NullReferenceException("TakeEditorPanel: no workspace is open");
  section->ExportPopup = &ui::ElementQuery::Require(page.GetPageHeader(), T::kExportPopup);
  ui::UiPanelBase::Hide(*section->ExportPopup);
  // The popup's option row: its confirm button exports with the global export options.
  TakeListSection* self = section.get();
  ui::OptionRowBinderSeam::Get().Bind(*section->ExportPopup, page.GetContextMenuPanel(), page,
                                      [self](SettingsDataSubsection& options) { self->ExportFromPopup(options); });

  section->View = &page.GetTakeListView();
  section->View->selectionType = engine::SelectionType::Multiple;
  auto binding = std::make_shared<ListBinding<TakeRecord>>();
  binding->ItemBound = [](VisualElement& row, TakeRecord& take) { row.EnableInClassList(T::kRowWithDataClass, TakeEditorPanel::HasData(take)); };
  // Holds the section by shared pointer, so the section lives as long as the binding and the plain
  // self pointers in the other callbacks stay valid.
  binding->ItemToggled = [section](VisualElement&, TakeRecord& take) { section->OnTakeClicked(take); };
  // The callback receives only a reference, while BeginRename needs shared ownership, so the
  // matching pointer is found by address.
  binding->ItemEditRequested = [self](VisualElement& row, TakeRecord& take) {
    for (const auto& each : self->Holder->Takes) {
      if (each.get() == &take) self->BeginRename(row, each);
    }
  };
  binding->SelectionCommand = [self] { self->DeleteSelected(); };
  binding->MenuExtender = [self](engine::DropdownMenu& menu) { self->BuildContextMenu(menu); };
  const engine::Ref<ContextMenuPanel> menus = page.GetContextMenuPanel();
  if (!menus) throw engine::NullReferenceException("TakeEditorPanel: no context-menu panel beside the page");
  // The aliasing shared pointer points at Takes but owns the whole workspace: the list sees
  // changes to the vector in place, without a copy, and keeps the workspace alive.
  menus->BindListView<TakeRecord>(
      page.takeItemTemplate, *section->View,
      std::shared_ptr<const std::vector<std::shared_ptr<TakeRecord>>>(section->Holder, &section->Holder->Takes), binding);

  section->CountLabel = &ui::ElementQuery::Require<engine::Label>(page.GetTakeListContainer(), T::kTakeCountLabel);
  engine::Label* count = section->CountLabel;
  engine::ListView* view = section->View;
  const std::shared_ptr<Workspace> holder = section->Holder;
  // Only the number is watched. A change that keeps it, such as a rename, does not refresh the
  // rows through this routine.
  page.StartCoroutine(ValueWatch::Observe([holder] { return static_cast<std::int32_t>(holder->Takes.size()); },
                                          [count, view](const std::int32_t& n) {
                                            count->SetText(TextUtil::FormatTextInt(T::kTakesNoun, n));
                                            view->RefreshItems();
                                          }));
  return section;
}

}  // namespace appweave::browser
