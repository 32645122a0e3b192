// Showing and hiding elements the framework's one way: through the inline display (flex or
// none); whether an element is shown is read from its resolved display. A missing element raises
// engine::NullReferenceException naming what was missing.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/base/EngineException.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave {

// The element, or engine::NullReferenceException naming what is missing.
inline engine::VisualElement& RequireElement(engine::VisualElement* element, std::string_view what) {
  if (element == nullptr) throw engine::NullReferenceException("UI element missing: " + std::string(what));
  return *element;
}

inline void SetElementShown(engine::VisualElement& element, bool shown) {
  element.style().SetDisplay(shown ? engine::DisplayStyle::Flex : engine::DisplayStyle::None);
}

inline bool IsElementShown(engine::VisualElement& element) {
  return element.resolvedStyle().display() == engine::DisplayStyle::Flex;
}

}  // namespace appweave
