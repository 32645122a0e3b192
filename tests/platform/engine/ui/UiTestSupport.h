#pragma once
// Helpers for the UI tests: a panel of a fixed screen size on a reset player loop, and elements
// built from inline style text.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/StyleSheetParser.h"
#include "platform/engine/ui/UiEvents.h"
#include "platform/engine/ui/VisualElement.h"

namespace engine::test_support {

// Sets the inline declarations of css on e.
inline void SetInline(VisualElement& e, std::string_view css) {
  std::vector<std::string> images;
  const StyleRule rule = StyleSheetParser::ParseDeclarations(css, "inline", images);
  for (const auto& d : rule.declarations) e.style().Set(d.property, d.value);
}

inline std::shared_ptr<VisualElement> Make(std::string name, std::string_view css = {}) {
  auto e = std::make_shared<VisualElement>();
  e->SetName(std::move(name));
  if (!css.empty()) SetInline(*e, css);
  return e;
}

}  // namespace engine::test_support
