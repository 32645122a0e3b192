// A list view bound to records: rows made from a template (a name label, a toggle and a
// flag-styled element), kept in step with their records' names and flags, with toggle changes,
// double clicks, slow second clicks and a right-click menu turned into the binding's calls, and
// the view refreshed whenever the records change.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/foundation/CoroutineUtil.h"
#include "app/ui/framework/ContextMenuPanel.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/framework/UiTexts.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/Toggle.h"
#include "platform/engine/ui/UiEvents.h"

namespace appweave {

namespace {

constexpr float kSlowClickSeconds = 0.3f;

using Record = RecordListAccess::Record;

struct ListViewBindingState {
  std::shared_ptr<const engine::VisualTreeAsset> rowTemplate;
  std::weak_ptr<engine::VisualElement> lastClickedRow;
  std::shared_ptr<RecordListAccess> access;
  engine::ListView* listView = nullptr;
  float lastClickTime = 0.0f;
  // Counts the row clicks: a delayed edit sees whether another click came after its own, even
  // one in the same frame (at the same engine time).
  std::uint64_t clickSerial = 0;
  ContextMenuPanel* panel = nullptr;

  // The record a row shows (its user data), or none.
  static Record RecordOf(const engine::VisualElement& row) {
    const Record* r = std::any_cast<Record>(&row.userData);
    return r != nullptr ? *r : Record();
  }
  // The first selected record, or none.
  Record SelectedRecord() const {
    const int selected = listView->selectedIndex();
    return selected >= 0 && selected < access->count() ? access->record(selected) : Record();
  }
};

using Snapshot = std::vector<std::pair<std::string, bool>>;

void TakeSnapshot(const RecordListAccess& access, Snapshot& snapshot) {
  snapshot.clear();
  const int n = access.count();
  for (int i = 0; i < n; ++i) {
    const Record r = access.record(i);
    snapshot.emplace_back(access.name(r), access.flag(r));
  }
}

bool Differs(const RecordListAccess& access, const Snapshot& snapshot) {
  const int n = access.count();
  if (n != static_cast<int>(snapshot.size())) return true;
  for (int i = 0; i < n; ++i) {
    const Record r = access.record(i);
    if (access.flag(r) != snapshot[static_cast<std::size_t>(i)].second) return true;
    if (access.name(r) != snapshot[static_cast<std::size_t>(i)].first) return true;
  }
  return false;
}

// The records the view's selected rows showed at the last refresh, and where they stand now: a
// selection follows its records when others come or go, and a record that went leaves it.
std::vector<int> FollowSelection(const RecordListAccess& access, const std::vector<std::weak_ptr<void>>& shown,
                                 const std::vector<int>& selected) {
  std::vector<int> now;
  const int n = access.count();
  for (const int index : selected) {
    if (index < 0 || static_cast<std::size_t>(index) >= shown.size()) continue;
    const std::weak_ptr<void>& was = shown[static_cast<std::size_t>(index)];
    for (int i = 0; i < n; ++i) {
      const Record r = access.record(i);
      if (r && !was.owner_before(r) && !r.owner_before(was)) {
        now.push_back(i);
        break;
      }
    }
  }
  return now;
}

engine::IEnumerator RefreshRoutine(std::shared_ptr<ListViewBindingState> state) {
  Snapshot snapshot;
  std::vector<std::weak_ptr<void>> shown;
  // The selection as it stood at the last look while the records were still those shown.
  std::vector<int> selectedThen;
  for (;;) {
    engine::ListView& view = *state->listView;
    // A selection unchanged since the records were last seen unchanged was made among the records
    // shown then and follows them; one changed since was made among today's records and stays.
    const std::vector<int> keep = view.selectedIndices() == selectedThen
                                      ? FollowSelection(*state->access, shown, view.selectedIndices())
                                      : view.selectedIndices();
    TakeSnapshot(*state->access, snapshot);
    shown.clear();
    for (int i = 0; i < state->access->count(); ++i) shown.emplace_back(state->access->record(i));
    view.SetItemCount(static_cast<int>(snapshot.size()));
    view.RefreshItems();
    if (keep != view.selectedIndices()) view.SetSelection(keep);
    selectedThen = view.selectedIndices();
    const engine::WaitUntil changed{[state, &snapshot, &selectedThen] {
      if (Differs(*state->access, snapshot)) return true;
      selectedThen = state->listView->selectedIndices();
      return false;
    }};
    co_yield changed;
  }
}

void OnRowClick(const std::shared_ptr<ListViewBindingState>& state, engine::VisualElement& row, engine::ClickEvent& click) {
  // A Ctrl- or Shift-click only changes which rows are selected: no toggle, no rename, and it
  // starts no double or slow second click of its own.
  using engine::Input;
  using engine::KeyCode;
  const bool modified = Input::GetKey(KeyCode::LeftControl) || Input::GetKey(KeyCode::RightControl) ||
                        Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
  if (state->listView->selectionType == engine::SelectionType::Multiple && modified) {
    state->lastClickedRow.reset();
    ++state->clickSerial;
    return;
  }
  const float now = engine::Time::time();
  const Record record = ListViewBindingState::RecordOf(row);
  if (record && click.clickCount == 2) {
    state->access->itemToggled(row, record);
  } else if (record && click.clickCount == 1 && state->SelectedRecord() == record && state->access->canEdit(record) &&
             state->lastClickedRow.lock().get() == &row && now > state->lastClickTime + kSlowClickSeconds) {
    std::weak_ptr<engine::VisualElement> rowAlive = row.weak_from_this();
    std::weak_ptr<ListViewBindingState> stateAlive = state;
    const std::uint64_t serial = state->clickSerial + 1;
    CoroutineUtil::RunAfterDelay(
        engine::Ref<engine::MonoBehaviour>(std::static_pointer_cast<engine::MonoBehaviour>(state->panel->shared_from_this())),
        [rowAlive, stateAlive, record, serial] {
          const auto s = stateAlive.lock();
          const auto r = rowAlive.lock();
          // Another click since (the second of a double click, say), or the row went away.
          if (!s || !r || s->lastClickedRow.lock() != r || s->clickSerial != serial || !ui::UiPanelBase::IsShown(*r)) return;
          s->access->itemEditRequested(*r, record);
        },
        kSlowClickSeconds);
  }
  state->lastClickedRow = row.weak_from_this();
  state->lastClickTime = now;
  ++state->clickSerial;
}

void OnRowMenu(const std::shared_ptr<ListViewBindingState>& state, engine::VisualElement& row,
               engine::ContextualMenuPopulateEvent& e) {
  if (e.menu == nullptr) return;
  engine::DropdownMenu& menu = *e.menu;
  menu.Clear();
  state->access->menuExtender(menu);
  if (!menu.MenuItems().empty()) menu.AppendSeparator();
  const Record record = ListViewBindingState::RecordOf(row);
  if (!record) return;
  const Record selected = state->SelectedRecord();
  std::weak_ptr<engine::VisualElement> rowAlive = row.weak_from_this();
  const std::shared_ptr<RecordListAccess> access = state->access;
  if (selected && access->canEdit(record)) {
    menu.AppendAction(std::string(UiTexts::kListMenuEdit), [access, rowAlive, record] {
      if (const auto r = rowAlive.lock()) access->itemEditRequested(*r, record);
    }, engine::DropdownMenu::Status::Normal);
  }
  if (selected && access->selectionCommandApplies(selected)) {
    menu.AppendAction(std::string(UiTexts::kListMenuSelectionCommand), [access] { access->selectionCommand(); },
                      engine::DropdownMenu::Status::Normal);
  }
  // The trailing entries go under a separator of their own, so the built-in ones keep their places.
  engine::DropdownMenu trailing;
  access->menuTrailer(trailing);
  if (trailing.MenuItems().empty()) return;
  if (!menu.MenuItems().empty() && !menu.MenuItems().back().isSeparator) menu.AppendSeparator();
  for (const auto& item : trailing.MenuItems()) {
    if (item.isSeparator) {
      menu.AppendSeparator();
    } else {
      menu.AppendAction(item.name, item.action, item.status);
    }
  }
}

std::shared_ptr<engine::VisualElement> MakeRow(const std::shared_ptr<ListViewBindingState>& state) {
  const std::shared_ptr<engine::VisualElement> instance = state->rowTemplate->Instantiate();
  engine::VisualElement& rowRef = ui::UiPanelBase::Require(instance->Q(UiTexts::kListRowName), UiTexts::kListRowName);
  const std::shared_ptr<engine::VisualElement> row = rowRef.shared_from_this();
  auto* toggle = rowRef.Q<engine::Toggle>(UiTexts::kListRowToggleName);
  ui::UiPanelBase::Require(toggle, UiTexts::kListRowToggleName);
  ui::UiPanelBase::Require(rowRef.Q<engine::Label>(), "the row's name label");
  // A record's name is shown as written: a take or avatar named like markup stays its name.
  rowRef.Q<engine::Label>()->enableRichText = false;
  ui::UiPanelBase::Require(rowRef.Q({}, UiTexts::kListRowFlagTargetClass), UiTexts::kListRowFlagTargetClass);
  // The row leaves its template container: it takes the template's sheets along.
  for (const auto& sheet : instance->styleSheets()) row->AddStyleSheet(sheet);
  row->RemoveFromHierarchy();

  engine::VisualElement* rowPtr = row.get();
  std::weak_ptr<ListViewBindingState> weak = state;
  // A click on the toggle is never a click on the row.
  toggle->RegisterCallback<engine::ClickEvent>([weak](engine::ClickEvent& e) {
    if (const auto s = weak.lock()) s->lastClickedRow.reset();
    e.StopPropagation();
  });
  toggle->RegisterCallback<engine::ChangeEvent<bool>>([weak, rowPtr, toggle](engine::ChangeEvent<bool>& e) {
    const auto s = weak.lock();
    const Record record = ListViewBindingState::RecordOf(*rowPtr);
    if (s && record) {
      if (e.newValue != s->access->flag(record)) s->access->itemToggled(*rowPtr, record);
      // The record decides what the toggle shows.
      toggle->SetValueWithoutNotify(s->access->flag(record));
    }
    e.StopPropagation();
  });
  row->RegisterCallback<engine::ClickEvent>([weak, rowPtr](engine::ClickEvent& e) {
    if (const auto s = weak.lock()) OnRowClick(s, *rowPtr, e);
  });
  row->RegisterCallback<engine::ContextualMenuPopulateEvent>([weak, rowPtr](engine::ContextualMenuPopulateEvent& e) {
    if (const auto s = weak.lock()) OnRowMenu(s, *rowPtr, e);
  });
  return row;
}

void BindRow(ListViewBindingState& state, engine::VisualElement& row, int index) {
  const Record record = state.access->record(index);
  const bool flag = state.access->flag(record);
  row.Q<engine::Label>()->SetText(state.access->name(record));
  row.userData = record;
  row.Q<engine::Toggle>(UiTexts::kListRowToggleName)->SetValueWithoutNotify(flag);
  engine::VisualElement& flagElement = *row.Q({}, UiTexts::kListRowFlagTargetClass);
  flagElement.EnableInClassList(UiTexts::kListRowFlagOnClass, flag);
  state.access->itemBound(flagElement, record);
}

}  // namespace

engine::Coroutine ContextMenuPanel::BindRecordList(std::shared_ptr<const engine::VisualTreeAsset> rowTemplate,
                                                   engine::ListView& listView, std::shared_ptr<RecordListAccess> access) {
  auto state = std::make_shared<ListViewBindingState>();
  state->rowTemplate = std::move(rowTemplate);
  state->access = std::move(access);
  state->listView = &listView;
  state->panel = this;
  // The rows hold the state weakly; the list view's callbacks and the refresh routine hold it.
  listView.makeItem = [state] { return MakeRow(state); };
  listView.bindItem = [state](engine::VisualElement& row, int index) { BindRow(*state, row, index); };
  return StartCoroutine(RefreshRoutine(state));
}

}  // namespace appweave
