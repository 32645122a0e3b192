/*
 * Keeps a page's step bar in line with the three navigation flags. Bind starts a watch on the
 * page; its callback finds the bar and hands it with the flags to UpdateSteps, which works out
 * which steps are open and lets ConfigureStep set each button. Every update sets the complete
 * state of each button, so no earlier state has to be undone.
 */
#include "app/ui/browser/SetupStepTabs.h"

#include <memory>

#include "app/core/AppState.h"
#include "app/core/PageTracker.h"
#include "app/foundation/ValueWatch.h"
#include "app/ui/browser/SetupTexts.h"
#include "app/ui/framework/CustomFieldElement.h"
#include "app/ui/framework/ElementQuery.h"
#include "platform/engine/core/SceneManager.h"
#include "platform/engine/ui/Button.h"

namespace appweave::browser {
namespace {

namespace T = SetupTexts;

SetupStepTabs::Flags CurrentFlags() {
  const NavigationFlagSet& f = AppState::NavigationFlags;
  return {f.A, f.B, f.C};
}

}  // namespace

void SetupStepTabs::Bind(const engine::Ref<ui::UiPagePanel>& page) {
  // The result is dropped: the call only makes a page without a bar fail here, before the watch
  // starts.
  ui::ElementQuery::Require(ui::UiPanelBase::GetRootElement(*page), T::kStepBar);
  // Read once, so the page counts as belonging to the scene active at binding.
  const std::string sceneName = engine::SceneManager::GetActiveScene().name();
  const engine::Ref<ui::UiPagePanel> self = page;
  // The bar is looked up again on every change: the watch may outlive a rebuilt document.
  page->StartCoroutine(ValueWatch::Observe(&CurrentFlags, [self, sceneName](const Flags& flags) {
    if (!self) return;
    // Q gives null where Require would fail, so a change that arrives while the bar is absent is
    // skipped.
    engine::VisualElement* current = ui::UiPanelBase::GetRootElement(*self).Q(T::kStepBar);
    if (current != nullptr) UpdateSteps(*self, *current, sceneName, flags);
  }));
}

void SetupStepTabs::UpdateSteps(ui::UiPagePanel& page, engine::VisualElement& bar, const std::string& sceneName,
                                const Flags& flags) {
  // With flags {true, false, false} on the first step's scene, step 1 is current, step 2 can be
  // clicked and step 3 is locked.
  ConfigureStep(bar, T::kStepButtons[0], 1, T::kStepScenes[0], sceneName, flags[0], true);
  ConfigureStep(bar, T::kStepButtons[1], 2, T::kStepScenes[1], sceneName, flags[1], flags[0]);
  ConfigureStep(bar, T::kStepButtons[2], 3, T::kStepScenes[2], sceneName, flags[2], flags[0] && flags[1]);
  if (auto* frame = dynamic_cast<CustomFieldElement*>(page.GetPageControl())) {
    frame->SelectTab(FrameTab::Connect, flags[2], flags[2]);
  }
}

void SetupStepTabs::ConfigureStep(engine::VisualElement& bar, std::string_view buttonName, int step,
                                  std::string_view stepScene, const std::string& sceneName, bool done, bool enabled) {
  engine::Button& button = ui::ElementQuery::Require<engine::Button>(bar, buttonName);
  const bool current = sceneName == stepScene;
  button.EnableInClassList(T::kStepCurrentClass, current);
  engine::VisualElement& state = ui::ElementQuery::Require(button, T::kStepState);
  state.EnableInClassList(T::kStepDoneClass, done);
  state.EnableInClassList(T::kStepNotDoneClass, !done);
  // The current step cannot be clicked, yet it does not count as locked, so it gets neither the
  // locked class nor a tooltip.
  button.SetEnabled(enabled && !current);
  const bool locked = !enabled && !current;
  button.EnableInClassList(T::kStepLockedClass, locked);
  button.tooltip = !locked ? std::string() : std::string(step == 2 ? T::kLockedTextSecond : T::kLockedTextFirst);
  // Replaces the handler an earlier update set: one click, one page switch.
  ui::UiPanelBase::OnClick(button, [step] { PageTracker::ShowSubPage(step); });
}

}  // namespace appweave::browser
