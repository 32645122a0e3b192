// Content a page document places into a part of its page frame: a plain container, ignoring the
// pointer, whose key names the part (see CustomFieldElement::SlotKeys).
#pragma once

#include <string>

#include "platform/engine/ui/VisualElement.h"

namespace appweave {

class FrameSlotElement : public engine::VisualElement {
 public:
  FrameSlotElement() { pickingMode = engine::PickingMode::Ignore; }
  std::string_view typeName() const override { return "FrameSlotElement"; }
  const std::string& SlotKey() const { return slotKey_; }
  void SetSlotKey(std::string key) { slotKey_ = std::move(key); }

 private:
  std::string slotKey_;
};

}  // namespace appweave
