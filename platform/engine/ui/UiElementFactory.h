#pragma once
// The element types documents can declare, by name: the built-in controls and custom elements
// registered by the application (with their typed attributes read from UiAttributes).

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/ui/UiAttributes.h"
#include "platform/engine/ui/VisualElement.h"

namespace engine {

class UiElementFactory {
 public:
  using Create = std::function<std::shared_ptr<VisualElement>(const UiAttributes&)>;
  UiElementFactory() = delete;

  // Registers (or replaces) a type name.
  static void Register(std::string typeName, Create create);
  template <class T>
  static void Register(std::string typeName) {
    Register(std::move(typeName), [](const UiAttributes&) { return std::make_shared<T>(); });
  }
  // A new element of typeName with its type's attributes applied; nullptr for an unknown name.
  static std::shared_ptr<VisualElement> Make(std::string_view typeName, const UiAttributes& attributes);
  // The attributes every element takes: name, class, tooltip, picking-mode, focusable, enabled,
  // and text / label / value where the element has them.
  static void ApplyCommon(VisualElement& element, const UiAttributes& attributes);
};

}  // namespace engine
