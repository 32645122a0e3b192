// `SelectableRecord`: common base of the records shown in lists (takes, take details, the
// studio's list items): an identifier, a label and whether it is its list's selected entry.
#pragma once

#include <string>
#include <tuple>
#include <utility>

#include "platform/engine/base/JsonField.h"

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

  // Serialised fields; derived records list these first, then their own.
  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField("Id", &SelectableRecord::Id),
                      engine::JsonField("Label", &SelectableRecord::Label),
                      engine::JsonField("Selected", &SelectableRecord::Selected)};
  }
};

}  // namespace appweave
