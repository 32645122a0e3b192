// `IdentifiedObject`: base of the workspace's stored records (takes, take details, clip infos):
// a GUID text Id given at construction, a display Name, the list-selection mark and the new-entry
// mark. Lookups by id compare the Id text. The selection helpers below work on any record with a
// Selected member (the avatar records too). Main thread only.
#pragma once

#include <memory>
#include <string>
#include <tuple>

#include "platform/engine/base/JsonField.h"

namespace appweave {

class IdentifiedObject {
 public:
  // Id = a new GUID text.
  IdentifiedObject();
  virtual ~IdentifiedObject() = default;
  IdentifiedObject(const IdentifiedObject&) = default;
  IdentifiedObject& operator=(const IdentifiedObject&) = default;

  std::string Id;
  std::string Name;
  bool Selected = false;
  bool IsNew = false;

  static constexpr auto IdentityFields() {
    using engine::JsonField;
    return std::tuple{JsonField("Id", &IdentifiedObject::Id), JsonField("Name", &IdentifiedObject::Name),
                      JsonField("Selected", &IdentifiedObject::Selected),
                      JsonField("IsNew", &IdentifiedObject::IsNew)};
  }
};

namespace RecordSelection {

// Clears Selected on every record of the list, then sets it on item (item may be null).
template <class List, class Ptr>
void SelectOnly(List& list, const Ptr& item) {
  for (auto& entry : list) {
    if (entry) entry->Selected = false;
  }
  if (item) item->Selected = true;
}

// SelectOnly, then appends item.
template <class List, class Ptr>
void SelectOnlyAndAdd(List& list, const Ptr& item) {
  SelectOnly(list, item);
  list.push_back(item);
}

// The first record whose Selected is set, or null.
template <class List>
auto GetSelected(const List& list) -> std::remove_cvref_t<decltype(*std::begin(list))> {
  for (const auto& entry : list) {
    if (entry && entry->Selected) return entry;
  }
  return nullptr;
}

// The first record whose Id equals id, or null.
template <class List>
auto FindById(const List& list, const std::string& id) -> std::remove_cvref_t<decltype(*std::begin(list))> {
  for (const auto& entry : list) {
    if (entry && entry->Id == id) return entry;
  }
  return nullptr;
}

}  // namespace RecordSelection

}  // namespace appweave
