// What the pages use of the export option row (the pages library implements it): the format menu,
// the format options that every format but the first takes, and the confirm button of a row of a
// page's document. The implementing library installs it at start-up through OptionRowBinderSeam;
// tests may install their own. Main thread only.
#pragma once

#include <functional>

#include "app/avatar/seams/SeamRegistry.h"
#include "app/core/AppSettings.h"
#include "app/ui/framework/ContextMenuPanel.h"
#include "app/ui/framework/UiPanelBase.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave::ui {

class IOptionRowBinder {
 public:
  static constexpr const char* kSeamName = "export option row";
  using Confirmed = std::function<void(SettingsDataSubsection&)>;
  virtual ~IOptionRowBinder() = default;
  // Binds the row found under root to the global export options (AppSettings.ChainSettings): the
  // menu opens through menus, host runs the watchers, and the confirm button passes the options to
  // onConfirmed. A missing element is an InvalidDataError naming it.
  virtual void Bind(engine::VisualElement& root, const engine::Ref<ContextMenuPanel>& menus, UiPanelBase& host,
                    Confirmed onConfirmed) = 0;
};

using OptionRowBinderSeam = SeamRegistry<IOptionRowBinder>;

}  // namespace appweave::ui
