#include "player/TakeEditorPage.h"

#include <memory>
#include <string>

#include "app/avatar/BackdropCapture.h"
#include "app/ui/browser/TakeEditorTexts.h"
#include "app/ui/browser/TakeTimeline.h"
#include "app/ui/framework/ContextMenuPanel.h"
#include "app/ui/framework/FrameworkElements.h"
#include "app/ui/framework/UiTexts.h"
#include "app/ui/pages/MenuBarInstall.h"
#include "app/ui/pages/PageMessagePresenter.h"
#include "app/ui/pages/PageTexts.h"
#include "app/ui/pages/UiPointerTracker.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/ui/PanelSettings.h"
#include "platform/engine/ui/UIDocument.h"
#include "platform/engine/ui/VisualTreeAsset.h"
#include "platform/scenegizmo/SceneGizmo.h"
#include "player/SceneDocument.h"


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
  // The page transition overlay over the page, made first: its start makes it the presenter host
  // the page binds at its own start, and its fade carries a page change to the next page.
  const auto presenter = engine::GameObject::Create("TakeEditorPresenter");
  AddSceneDocument(*presenter, document->panelSettings, std::string(ui::PageTexts::kPresenterDocument), 1.0f);
  presenter->AddComponent<ui::PageMessagePresenter>();
  object->AddComponent<ContextMenuPanel>();
  object->AddComponent<ui::UiPointerTracker>();
  object->AddComponent<browser::SpaceKeyRelay>();
  const auto page = object->AddComponent<browser::TakeEditorPanel>();
  // The page flow shows the content (an export's progress in the footer) over a blurred capture
  // of the page.
  page->backdrop = object->AddComponent<BackdropCapture>();
  // The menu bar over the page's frame (its document holds the bar), with the user menu, the UI
  // scale and the dialog its buttons open.
  ui::InstallMenuBar(*page);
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
