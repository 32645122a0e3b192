// `SelectableRecord`: common base of the records shown in lists (takes, take details, the
// studio's list items): an identifier, a label and whether it is its list's selected entry.
#pragma once

#include <string>

namespace appweave {

class SelectableRecord {
 public:
  SelectableRecord() = default;
  SelectableRecord(std::string id, std::string label, bool selected = false)
      : Id(std::move(id)), Label(std::move(label)), Selected(selected) {}
  virtual ~SelectableRecord() = default;
  SelectableRecord(const SelectableRecord&) = default;
  SelectableRecord& operator=(const SelectableRecord&) = default;

  std::string Id;         // the record's identifier
  std::string Label;      // the text shown for it
  bool Selected = false;  // whether it is the selected entry of its list
};

}  // namespace appweave
