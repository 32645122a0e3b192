#include "player/TakeEditorPage.h"

#include <memory>
#include <string>

#include "app/ui/browser/TakeEditorTexts.h"
#include "app/ui/browser/TakeTimeline.h"
#include "app/ui/framework/ContextMenuPanel.h"
#include "app/ui/framework/FrameworkElements.h"
#include "app/ui/framework/UiTexts.h"
#include "app/ui/pages/UiPointerTracker.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/ui/PanelSettings.h"
#include "platform/engine/ui/UIDocument.h"
#include "platform/engine/ui/VisualTreeAsset.h"
#include "platform/scenegizmo/SceneGizmo.h"

namespace appweave::player {

engine::Ref<browser::TakeEditorPanel> AddTakeEditorPage(engine::Ref<TakeReviewController> review) {
  RegisterFrameworkElements();
  const auto object = engine::GameObject::Create("TakeEditor");
  const auto document = object->AddComponent<engine::UIDocument>();
  document->panelSettings = std::make_shared<engine::PanelSettings>();
  document->visualTreeAsset = engine::VisualTreeAsset::Load(browser::TakeEditorTexts::kDocumentPath);
  // Enabled again so that the document builds its tree from the asset just set.
  document->SetEnabled(false);
  document->SetEnabled(true);
  object->AddComponent<ContextMenuPanel>();
  object->AddComponent<ui::UiPointerTracker>();
  object->AddComponent<browser::SpaceKeyRelay>();
  const auto page = object->AddComponent<browser::TakeEditorPanel>();
  page->orbitCamera = review->CameraController;
  // The orientation gizmo over the view draws from a gizmo object of the scene.
  const auto gizmo = engine::GameObject::Create("TakeEditorGizmo");
  gizmo->AddComponent<scenegizmo::SceneGizmo>();
  page->gizmoObject = gizmo;
  page->mainController = std::move(review);
  page->takeItemTemplate = LoadUiDocument(std::string(ui::UiTexts::kListRowTemplatePath));
  return page;
}

}  // namespace appweave::player
