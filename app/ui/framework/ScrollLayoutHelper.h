// `ScrollLayoutHelper`: a page's in-place editor of item names. A text field in the page header
// (the overlay) is laid over a target element and kept over it every frame while the user types;
// characters a filter rejects never appear; the edit ends, delivering the text, when the field
// loses the focus or the mouse wheel turns. Opening a second edit first ends the open one.
// CreateItemRoutine builds on it the rename of a list item: find the item marked for renaming,
// scroll its row into view, edit over the row, store the new name (a take through the workspace's
// rename; any other item flattened to a plain name, made unique, and the workspace saved).
//
// Main thread only; the page hosts the routines and must outlive the helper's edits.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "app/core/AppState.h"
#include "app/core/JsonStore.h"
#include "app/core/StoragePathRules.h"
#include "app/core/TakeRecord.h"
#include "app/core/Workspace.h"
#include "app/ui/framework/UiPagePanel.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/base/WaitUntil.h"
#include "platform/engine/ui/ListView.h"

namespace appweave::ui {

class ScrollLayoutHelper {
 public:
  using Filter = std::function<bool(char32_t)>;
  using Commit = std::function<void(const std::string&)>;

  // Finds the overlay in the page header and its first text field (InvalidDataError when either
  // is missing), and hides the overlay.
  explicit ScrollLayoutHelper(UiPagePanel& page);
  ScrollLayoutHelper(const ScrollLayoutHelper&) = delete;
  ScrollLayoutHelper& operator=(const ScrollLayoutHelper&) = delete;

  // Opens an edit over target holding text (every character accepted).
  void BeginInlineEdit(engine::VisualElement& target, bool anchored, std::string_view text, Commit onCommit);
  // Opens an edit whose field keeps only the characters filter accepts. anchored: the overlay
  // spans the target horizontally; otherwise it keeps its own horizontal place.
  void BeginInlineEditCore(engine::VisualElement& target, bool anchored, std::string_view text, Commit onCommit,
                           Filter filter);
  bool IsEditing() const;
  // Ends the open edit as a focus-out would (nothing when none is open).
  void CommitOpenEdit();

  // Unstarted rename routine over items shown by listView: pendingOf(item) is the item's
  // rename-pending flag. Items have a `Name` text.
  template <class T, class PendingOf>
  engine::IEnumerator CreateItemRoutine(engine::ListView& listView, std::vector<std::shared_ptr<T>>& items, bool anchored,
                                        PendingOf pendingOf);

  // A typed name made plain: '/', '\', ':', control characters and the dots of ".." become '_'.
  static std::string FlattenName(std::string_view text);
  // Stores edited as item's new name: flattened, unique among the other items' names; then the
  // workspace is saved.
  template <class T>
  static void ApplyRename(T& item, const std::vector<std::shared_ptr<T>>& items, const std::string& edited);

  // The state the helper shares with its callbacks and routines (defined in the .cpp).
  struct State;

 private:
  template <class T, class PendingOf>
  static engine::IEnumerator ItemRoutine(ScrollLayoutHelper* helper, engine::ListView* listView,
                                         std::vector<std::shared_ptr<T>>* items, bool anchored, PendingOf pendingOf);
  // Waits until the row of index is realised and laid out, scrolled into view; nullptr when the
  // list view has gone.
  static engine::IEnumerator RevealRow(engine::ListView* listView, int index, std::shared_ptr<engine::VisualElement>* row);
  std::shared_ptr<State> state_;
};

template <class T>
void ScrollLayoutHelper::ApplyRename(T& item, const std::vector<std::shared_ptr<T>>& items, const std::string& edited) {
  const std::string name = FlattenName(edited);
  std::vector<std::string> others;
  for (const auto& other : items) {
    if (other && other.get() != &item) others.push_back(other->Name);
  }
  item.Name = StoragePaths::MakeUniqueName(name, others);
  if (AppState::CurrentWorkspace) JsonStore::Save(*AppState::CurrentWorkspace);
}

template <class T, class PendingOf>
engine::IEnumerator ScrollLayoutHelper::CreateItemRoutine(engine::ListView& listView, std::vector<std::shared_ptr<T>>& items,
                                                          bool anchored, PendingOf pendingOf) {
  return ItemRoutine<T, PendingOf>(this, &listView, &items, anchored, std::move(pendingOf));
}

template <class T, class PendingOf>
engine::IEnumerator ScrollLayoutHelper::ItemRoutine(ScrollLayoutHelper* helper, engine::ListView* listView,
                                                    std::vector<std::shared_ptr<T>>* items, bool anchored,
                                                    PendingOf pendingOf) {
  std::shared_ptr<T> item;
  int index = -1;
  for (std::size_t i = 0; i < items->size(); ++i) {
    if (!item && (*items)[i] && pendingOf(*(*items)[i])) {
      item = (*items)[i];
      index = static_cast<int>(i);
    }
  }
  if (!item) co_return;
  for (const auto& each : *items) {
    if (each) pendingOf(*each) = false;
  }
  std::shared_ptr<engine::VisualElement> row;
  co_yield RevealRow(listView, index, &row);
  if (!row) co_return;
  if constexpr (std::is_base_of_v<TakeRecord, T>) {
    const std::shared_ptr<TakeRecord> take = item;
    helper->BeginInlineEditCore(*row, anchored, item->Name,
                                [take](const std::string& edited) {
                                  if (AppState::CurrentWorkspace) AppState::CurrentWorkspace->RenameTake(take, edited);
                                },
                                &StoragePaths::IsValidNameChar);
  } else {
    helper->BeginInlineEdit(*row, anchored, item->Name, [item, items](const std::string& edited) {
      ApplyRename(*item, *items, edited);
    });
  }
}

}  // namespace appweave::ui
