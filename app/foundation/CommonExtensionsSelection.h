// Selection members of `CommonExtensions`: read and change the selected entry of a list of
// records derived from SelectableRecord.
//
// Lists hold records by pointer (raw pointers, std::shared_ptr or engine::Ref). A missing
// (null) item that an operation has to visit throws engine::NullReferenceException. Main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <type_traits>

#include "app/foundation/Errors.h"
#include "app/foundation/SelectableRecord.h"
#include "platform/engine/base/EngineException.h"

namespace appweave::CommonExtensions {
namespace internal {

template <class P>
SelectableRecord& Record(const P& item) {
  if (item == nullptr) throw engine::NullReferenceException("a list item is missing");
  return *item;
}

}  // namespace internal

// The first item whose Selected is true, in enumeration order; null when none is.
template <class Seq>
auto GetSelected(const Seq& items) -> std::remove_cvref_t<decltype(*std::begin(items))> {
  for (const auto& item : items) {
    if (internal::Record(item).Selected) return item;
  }
  return nullptr;
}

// Sets every item's Selected to false.
template <class Seq>
void ClearSelection(const Seq& items) {
  for (const auto& item : items) internal::Record(item).Selected = false;
}

// Clears every item's flag, then sets the target's. A null target only clears.
template <class Seq, class P>
void SelectOnly(const Seq& items, const P& target) {
  ClearSelection(items);
  if (target != nullptr) internal::Record(target).Selected = true;
}

// SelectOnly, then the target's index in the list (-1 when it is not in it; its flag is set all
// the same).
template <class List, class P>
int32_t SelectOnlyIndexOf(const List& list, const P& target) {
  SelectOnly(list, target);
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i] == target) return static_cast<int32_t>(i);
  }
  return -1;
}

// Clears every item's flag, sets the item's and appends the item to the list.
template <class List, class P>
void SelectOnlyAndAdd(List& list, const P& item) {
  SelectOnly(list, item);
  list.push_back(item);
}

// Clears every flag, selects the item at index and returns it. An index outside the list throws
// IndexError.
template <class List>
auto SelectAt(const List& list, int32_t index) -> std::remove_cvref_t<decltype(list[0])> {
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
    throw IndexError("SelectAt: index " + std::to_string(index) + " outside a list of " +
                     std::to_string(list.size()));
  }
  ClearSelection(list);
  internal::Record(list[static_cast<std::size_t>(index)]).Selected = true;
  return list[static_cast<std::size_t>(index)];
}

// Nothing for an empty list (nothing changes); otherwise SelectAt(list, count - 1).
template <class List>
auto SelectLast(const List& list) -> std::remove_cvref_t<decltype(list[0])> {
  if (list.empty()) return nullptr;
  return SelectAt(list, static_cast<int32_t>(list.size()) - 1);
}

// Index of the first selected item; -1 when none is.
template <class List>
int32_t IndexOfSelected(const List& list) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (internal::Record(list[i]).Selected) return static_cast<int32_t>(i);
  }
  return -1;
}

// False when any item's Id is empty; otherwise whether the Ids are distinct (exact equality).
template <class Seq>
bool IdsValidAndUnique(const Seq& items) {
  std::set<std::string> ids;
  std::size_t count = 0;
  for (const auto& item : items) {
    const SelectableRecord& r = internal::Record(item);
    if (r.Id.empty()) return false;
    ids.insert(r.Id);
    ++count;
  }
  return ids.size() == count;
}

// Same count and, index by index, equal Label texts and equal Selected flags.
template <class ListA, class ListB>
bool SameTextsAndSelection(const ListA& a, const ListB& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const SelectableRecord& x = internal::Record(a[i]);
    const SelectableRecord& y = internal::Record(b[i]);
    if (x.Label != y.Label || x.Selected != y.Selected) return false;
  }
  return true;
}

}  // namespace appweave::CommonExtensions
