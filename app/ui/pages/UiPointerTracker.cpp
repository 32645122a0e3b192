#include "app/ui/pages/UiPointerTracker.h"

#include "app/viewport/seams/PointerOverPanel.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/PanelSettings.h"
#include "platform/engine/ui/UIDocument.h"

namespace appweave::ui {

void UiPointerTracker::InstallPointerOverPanel() {
  PointerOverPanel::Install([] { return UiPointerTracker::PointerOverUi(); });
}

bool UiPointerTracker::IsOver(const engine::VisualElement& element) const {
  return picked_ != nullptr && element.Contains(*picked_);
}

bool UiPointerTracker::IsPressedOver(const engine::VisualElement& element) const {
  return engine::Input::GetMouseButton(0) && IsOver(element);
}

void UiPointerTracker::Refresh() {
  picked_ = nullptr;
  const engine::Vector3 mouse = engine::Input::mousePosition();
  const engine::Vector2 screen(mouse.x, mouse.y);
  // Over the UI means over an element of whichever panel is on top there (the set-up studio's
  // panel above a page counts), and only that panel's elements are under the pointer.
  engine::Panel* top = engine::Panel::PanelAt(screen);
  const engine::Ref<engine::UIDocument> document = GetComponent<engine::UIDocument>();
  if (document && document->panelSettings) {
    engine::Panel& panel = document->panelSettings->panel();
    if (top == &panel) picked_ = panel.ContentAt(screen);
  }
  pointerOverUi_ = top != nullptr;
}

}  // namespace appweave::ui
