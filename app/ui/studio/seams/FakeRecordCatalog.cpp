/*
 * Lookups in both directions read the one objects vector, so an assignment shows in them and in
 * GetCurrentIds at once. Hover, selection and assignment also raise counters that a test can
 * compare.
 */
#include "app/ui/studio/seams/FakeRecordCatalog.h"

namespace appweave {

std::int32_t FakeRecordCatalog::ObjectOfRecord(std::int32_t index) const {
  if (index < 0 || index >= RecordCount()) return -1;
  return objects[static_cast<std::size_t>(index)];
}

std::int32_t FakeRecordCatalog::RecordOfObject(std::int32_t object) const {
  // Empty records hold -1, so without this check a search for -1 would return the first empty
  // record.
  if (object < 0) return -1;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (objects[i] == object) return static_cast<std::int32_t>(i);
  }
  return -1;
}

void FakeRecordCatalog::AssignObject(std::int32_t index, std::int32_t object) {
  ++assignCalls;
  // Releasing before storing leaves the object in one record at most: from {4, 7, -1},
  // AssignObject(2, 4) gives {-1, 7, 4}. An index outside the list only releases.
  for (std::int32_t& held : objects) {
    if (held == object) held = -1;
  }
  if (index >= 0 && index < RecordCount()) objects[static_cast<std::size_t>(index)] = object;
}

std::map<std::int32_t, std::int32_t> FakeRecordCatalog::GetCurrentIds() const {
  std::map<std::int32_t, std::int32_t> ids;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (objects[i] >= 0) ids[static_cast<std::int32_t>(i)] = objects[i];
  }
  return ids;
}

void FakeRecordCatalog::HoverRecord(std::int32_t index) {
  // A repeated hover of the same record is not counted, unlike a repeated selection.
  if (index == hovered) return;
  ++hoverCalls;
  hovered = index;
}

void FakeRecordCatalog::SelectRecord(std::int32_t index) {
  ++selectCalls;
  selected = index;
}

std::vector<std::int32_t> FakeRecordCatalog::RecordChain(std::int32_t index, const RecordCatalog&,
                                                         const std::map<std::int32_t, std::int32_t>&) const {
  const auto found = chains.find(index);
  return found == chains.end() ? std::vector<std::int32_t>{} : found->second;
}

}  // namespace appweave
