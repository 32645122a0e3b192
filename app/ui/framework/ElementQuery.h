// `ElementQuery`: the elements a framework part needs from its document, found by name (and type)
// below a scope. A document that lacks one is not of the shape the part expects: the lookup throws
// InvalidDataError naming the element and the scope, never leaving a null to be dereferenced.
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/foundation/Errors.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave::ui::ElementQuery {

// The first element below scope (scope included) named name, of type T.
template <class T = engine::VisualElement>
T& Require(engine::VisualElement& scope, std::string_view name) {
  if (T* found = scope.Q<T>(name)) return *found;
  throw InvalidDataError("UI document: no element named \"" + std::string(name) + "\" below \"" + scope.name() +
                         "\" (" + std::string(scope.typeName()) + ")");
}

// The first element below scope carrying className, of type T.
template <class T = engine::VisualElement>
T& RequireWithClass(engine::VisualElement& scope, std::string_view className) {
  if (T* found = scope.Q<T>({}, className)) return *found;
  throw InvalidDataError("UI document: no element with class \"" + std::string(className) + "\" below \"" +
                         scope.name() + "\" (" + std::string(scope.typeName()) + ")");
}

// Require, held: for callbacks and routines that must never point at a freed element.
template <class T = engine::VisualElement>
std::shared_ptr<T> RequireShared(engine::VisualElement& scope, std::string_view name) {
  return std::static_pointer_cast<T>(Require<T>(scope, name).shared_from_this());
}

}  // namespace appweave::ui::ElementQuery
