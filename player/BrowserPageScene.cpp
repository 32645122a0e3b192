#include "player/BrowserPageScene.h"

#include <memory>
#include <string>

#include "app/ui/browser/BrowserPages.h"
#include "app/ui/browser/BrowserTexts.h"
#include "app/ui/framework/ContextMenuPanel.h"
#include "app/ui/framework/FrameworkElements.h"
#include "app/ui/framework/UiTexts.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/ui/PanelSettings.h"
#include "platform/engine/ui/UIDocument.h"

namespace appweave::player {

void AddBrowserPage(const engine::Ref<MainController>& controller) {
  RegisterFrameworkElements();
  const auto object = engine::GameObject::Create("BrowserPage");
  const auto document = object->AddComponent<engine::UIDocument>();
  document->panelSettings = std::make_shared<engine::PanelSettings>();
  document->visualTreeAsset = engine::VisualTreeAsset::Load(browser::BrowserTexts::kDocumentPath);
  // The document was enabled before it had its tree: enabling it again builds the tree.
  document->SetEnabled(false);
  document->SetEnabled(true);
  object->AddComponent<ContextMenuPanel>();
  const auto page = object->AddComponent<browser::BrowserPages>();
  page->Controller = controller;
  page->OrbitCamera = controller->CameraController;
  page->ListItemTemplate = LoadUiDocument(std::string(ui::UiTexts::kListRowTemplatePath));
}

}  // namespace appweave::player
