// What a list view bound to records (ContextMenuPanel::BindListView) calls back: a toggle
// changed (or the row double-clicked), an edit asked for (a slow second click on the only
// selected row, or the first built-in context-menu entry), the selection command (the second
// entry), extra menu entries before the built-in ones and after them, and each row's binding. Every hook defaults to doing nothing or
// answering true.
//
// A record kind shows its display name and on/off flag through ListRecordTraits: by default its
// DisplayName() and Flag() members; a kind without them specialises the traits.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/ui/DropdownMenu.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave {

template <class T>
struct ListRecordTraits {
  static std::string DisplayName(const T& record) { return record.DisplayName(); }
  static bool Flag(const T& record) { return record.Flag(); }
};

template <class T>
struct ListBinding {
  std::function<void(engine::VisualElement& row, T& record)> ItemToggled = [](engine::VisualElement&, T&) {};
  std::function<void(engine::VisualElement& row, T& record)> ItemEditRequested = [](engine::VisualElement&, T&) {};
  std::function<void()> SelectionCommand = [] {};
  std::function<void(engine::DropdownMenu& menu)> MenuExtender = [](engine::DropdownMenu&) {};
  // Entries after the built-in ones (a separator comes between), so that the built-in entries keep
  // their places at the menu's top.
  std::function<void(engine::DropdownMenu& menu)> MenuTrailer = [](engine::DropdownMenu&) {};
  // With the row's flag-styled element.
  std::function<void(engine::VisualElement& flagElement, T& record)> ItemBound = [](engine::VisualElement&, T&) {};
  std::function<bool(const T& record)> CanEdit = [](const T&) { return true; };
  std::function<bool(const T& record)> SelectionCommandApplies = [](const T&) { return true; };
};

// The records and the binding's hooks with the record kind taken out, for the list-view code
// that does not depend on it. A record travels as a shared pointer to void (its identity).
struct RecordListAccess {
  using Record = std::shared_ptr<void>;
  std::function<int()> count;
  std::function<Record(int)> record;
  std::function<std::string(const Record&)> name;
  std::function<bool(const Record&)> flag;
  std::function<void(engine::VisualElement&, const Record&)> itemToggled;
  std::function<void(engine::VisualElement&, const Record&)> itemEditRequested;
  std::function<void()> selectionCommand;
  std::function<void(engine::DropdownMenu&)> menuExtender;
  std::function<void(engine::DropdownMenu&)> menuTrailer;
  std::function<void(engine::VisualElement&, const Record&)> itemBound;
  std::function<bool(const Record&)> canEdit;
  std::function<bool(const Record&)> selectionCommandApplies;
};

template <class T>
std::shared_ptr<RecordListAccess> MakeRecordListAccess(std::shared_ptr<const std::vector<std::shared_ptr<T>>> items,
                                                       std::shared_ptr<ListBinding<T>> binding) {
  using Record = RecordListAccess::Record;
  const auto typed = [](const Record& r) -> T& { return *static_cast<T*>(r.get()); };
  auto access = std::make_shared<RecordListAccess>();
  access->count = [items] { return static_cast<int>(items->size()); };
  access->record = [items](int i) -> Record { return (*items)[static_cast<std::size_t>(i)]; };
  access->name = [typed](const Record& r) { return ListRecordTraits<T>::DisplayName(typed(r)); };
  access->flag = [typed](const Record& r) { return ListRecordTraits<T>::Flag(typed(r)); };
  access->itemToggled = [binding, typed](engine::VisualElement& row, const Record& r) { binding->ItemToggled(row, typed(r)); };
  access->itemEditRequested = [binding, typed](engine::VisualElement& row, const Record& r) {
    binding->ItemEditRequested(row, typed(r));
  };
  access->selectionCommand = [binding] { binding->SelectionCommand(); };
  access->menuExtender = [binding](engine::DropdownMenu& menu) { binding->MenuExtender(menu); };
  access->menuTrailer = [binding](engine::DropdownMenu& menu) { binding->MenuTrailer(menu); };
  access->itemBound = [binding, typed](engine::VisualElement& e, const Record& r) { binding->ItemBound(e, typed(r)); };
  access->canEdit = [binding, typed](const Record& r) { return binding->CanEdit(typed(r)); };
  access->selectionCommandApplies = [binding, typed](const Record& r) { return binding->SelectionCommandApplies(typed(r)); };
  return access;
}

}  // namespace appweave
