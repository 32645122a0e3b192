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
  const engine::Ref<engine::UIDocument> document = GetComponent<engine::UIDocument>();
  if (document && document->panelSettings) {
    const engine::Vector3 mouse = engine::Input::mousePosition();
    engine::Panel& panel = document->panelSettings->panel();
    picked_ = panel.Pick(panel.ScreenToPanel(engine::Vector2(mouse.x, mouse.y)));
    // The panel's own root spans the window: hitting only it is hitting nothing.
    if (picked_ == &panel.visualTree()) picked_ = nullptr;
  }
  pointerOverUi_ = picked_ != nullptr;
}

}  // namespace appweave::ui
