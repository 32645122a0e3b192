// `SetupStepTabs`: the bar of three step buttons that every guided set-up page carries, kept in
// line with the three step-completion flags (AppState::NavigationFlags A, B, C): a step shows as
// done when its flag is set, opens only once the steps before it are done, shows as current on
// its own page (the active scene), and a click on an open step switches to its sub-page. Each
// button gets its click handler once, however often the flags change. Main thread only.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "app/ui/framework/UiPagePanel.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave::browser {

class SetupStepTabs {
 public:
  using Flags = std::array<bool, 3>;

  // Starts on page the watch of the three flags that updates the page's step bar (found by name
  // under the page's root; missing: InvalidDataError), with the active scene's name as the page's.
  static void Bind(const engine::Ref<ui::UiPagePanel>& page);

  // Applies the flags to the bar's buttons of a page whose scene is sceneName, then selects the
  // page frame's first tab with the third flag (when the page has a frame).
  static void UpdateSteps(ui::UiPagePanel& page, engine::VisualElement& bar, const std::string& sceneName,
                          const Flags& flags);
  static void ConfigureStep(engine::VisualElement& bar, std::string_view buttonName, int step,
                            std::string_view stepScene, const std::string& sceneName, bool done, bool enabled);
};

}  // namespace appweave::browser
