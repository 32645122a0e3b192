// `ExportOptionRow`: the pages' answer to the framework's option-row seam. A row binds the global
// export options (AppSettings.ChainSettings) to its controls: the format menu button shows
// "Format: " and the chosen format's label and lists the five formats (BVH and the four FBX
// variants); the format options (the key-root-scale switch and the root, unit and translation
// scales) show for every format but BVH; the confirm button hands the options to the page. The
// controls write the options as the user edits them, so every row of every page shows the same
// values. InstallPageServices installs it. Main thread only.
#pragma once

#include <cstdint>

#include "app/ui/framework/seams/OptionRowBinder.h"

namespace appweave::ui {

class ExportOptionRow final : public IOptionRowBinder {
 public:
  void Bind(engine::VisualElement& root, const engine::Ref<ContextMenuPanel>& menus, UiPanelBase& host,
            Confirmed onConfirmed) override;

  // The menu's position of format, -1 for a format the menu does not offer.
  static int MenuIndex(std::int32_t format);
};

}  // namespace appweave::ui
