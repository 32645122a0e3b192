// `OnOffButtonBar`: a view's bar of option toggles. Each of five options has two buttons of which
// one shows: the on face while the option is on (a press turns it off), the off face while it is
// off. Presses set the option and send one usage event (4, 1) with the option's name and its old
// and new values; watchers on the host page keep the faces in step with the options however they
// change (a settings load sends no event). A start/stop pair follows the playback activity.
//
// The bar is found by name under the root given at construction; its buttons are looked up anew
// by name (UiTexts); a missing one is an InvalidDataError naming it. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/framework/seams/PopupService.h"
#include "platform/engine/ui/Button.h"

namespace appweave::ui {

class OnOffButtonBar {
 public:
  // Binds the five option pairs (watchers on hostPage) and hides the spare pair.
  OnOffButtonBar(engine::VisualElement& root, engine::MonoBehaviour& hostPage);

  void HideOnOffButtons();
  void HideExtraButton();
  engine::Button& ShowExtraButton();

  // Binds the start/stop pair to the playback activity (AppSettings.PlaybackActive). Presses count
  // only while controllerMode() is 1 or 5 (the buttons are disabled otherwise); the first start
  // of an installation shows a hint at the stop button (hostPage's once-flag C).
  void BindTwoStateButtons(UiPanelBase& hostPage, PopupService& popupService,
                           std::function<std::int32_t()> controllerMode);

 private:
  engine::Button& Require(std::string_view name);
  std::shared_ptr<engine::VisualElement> root_;
};

}  // namespace appweave::ui
