// What the panel base uses of the pages' shared UI event hooks (the pages library implements
// IUiEventHooks and installs it at start-up): UiEventHooks::InstallOnce marks a document's root
// and registers the four shared trickle-down callbacks on it, once per root. Until the pages
// library is installed only the mark is set. Main thread only.
#pragma once

#include <string_view>

#include "app/avatar/seams/SeamRegistry.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave::ui {

class IUiEventHooks {
 public:
  static constexpr const char* kSeamName = "UI event hooks";
  virtual ~IUiEventHooks() = default;
  // Registers the four shared trickle-down callbacks on root.
  virtual void Register(engine::VisualElement& root) = 0;
};

using UiEventHooksSeam = SeamRegistry<IUiEventHooks>;

namespace UiEventHooks {

// The class that marks a root whose hooks are installed.
inline constexpr std::string_view kMarkerClass = "ui-event-hooks";

// Unless root carries kMarkerClass: adds it and registers the installed hooks. A second call for
// the same root does nothing.
void InstallOnce(engine::VisualElement& root);

}  // namespace UiEventHooks

}  // namespace appweave::ui
