/*
 * Stores messages as a flat list read back by linear scans in insertion order, and the preferred
 * child of a node in a hash map where a missing key reads as -1.
 */
#include "app/pose/JointSetupResult.h"

#include "app/pose/JointTypeNames.h"

namespace appweave {

std::vector<JointLabelList::Row> JointLabelList::Find(int32_t code) const {
  std::vector<Row> rows;
  for (const Item& item : items_) {
    if (item.code == code) rows.push_back({item.text, item.isError});
  }
  return rows;
}

void JointLabelList::CopyTexts(int32_t code, std::vector<std::string>& out) const {
  for (const Item& item : items_) {
    if (item.code == code) out.push_back(item.text);
  }
}

void JointLabelList::CopyAllTexts(std::vector<std::string>& out) const {
  for (const Item& item : items_) out.push_back(item.text);
}

void JointChoiceTable::BuildFromDefinition(const IJointDefinitionView& definition) {
  std::unordered_map<int32_t, int32_t> table;
  auto collect = [&](const auto& types) {
    for (const JointType type : types) {
      const auto slot = definition.GetJointSlot(ToInt(type));
      if (!slot) continue;
      const auto entries = slot->Entries();
      // Entries on nodes 4, 5 and 6 give 4 to 5 and 5 to 6. Writing the bound as i + 1 keeps an
      // empty slot from wrapping the unsigned size.
      for (size_t i = 0; i + 1 < entries.size(); ++i) {
        table.try_emplace(entries[i].nodeIndex, entries[i + 1].nodeIndex);
      }
    }
  };
  collect(JointSetupTables::HandATypes);
  collect(JointSetupTables::HandBTypes);
  // The whole table is replaced, so picks stored earlier by Set are lost.
  preferredChild_ = std::move(table);
}

int32_t JointChoiceTable::Get(int32_t node) const {
  const auto it = preferredChild_.find(node);
  return it == preferredChild_.end() ? -1 : it->second;
}

void JointChoiceTable::Set(int32_t node, int32_t child) {
  if (child < 0) {
    preferredChild_.erase(node);
  } else {
    preferredChild_[node] = child;
  }
}

}  // namespace appweave
