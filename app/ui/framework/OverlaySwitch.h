// `OverlaySwitch`: a page header's on/off pair over AppState.OverlaysHidden. One face shows at a
// time: the on face while the overlays show (a press hides them) and the off face while they are
// hidden (a press shows them). A page may keep either face or both hidden for good; the flag,
// which the pair of other pages switches, still acts on the page's overlays. A watcher on the host
// page keeps the faces in step with the flag however it changes.
//
// The faces are found by name (UiTexts) under the element given to Bind; a missing one is an
// InvalidDataError naming it. Main thread only.
#pragma once

#include <memory>

#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/ui/Button.h"

namespace appweave::ui {

class OverlaySwitch {
 public:
  // Binds the pair under element; hostPage runs the watcher.
  static std::shared_ptr<OverlaySwitch> Bind(engine::VisualElement& element, engine::MonoBehaviour& hostPage);

  // Keeps both faces hidden.
  void HideOnOffButtons();
  // Keeps the on face hidden.
  void HideOnButton();

  engine::Button& OnButton() const { return *on_; }
  engine::Button& OffButton() const { return *off_; }

 private:
  void Apply(bool hidden);

  std::shared_ptr<engine::Button> on_;
  std::shared_ptr<engine::Button> off_;
  bool onKeptHidden_ = false;
  bool offKeptHidden_ = false;
};

}  // namespace appweave::ui
