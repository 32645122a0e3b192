#include "player/BrowserPageScene.h"

#include <memory>
#include <optional>
#include <string>

#include "app/avatar/BackdropCapture.h"
#include "app/ui/browser/BrowserPages.h"
#include "app/ui/browser/BrowserTexts.h"
#include "app/ui/framework/ContextMenuPanel.h"
#include "app/ui/framework/FrameworkElements.h"
#include "app/ui/framework/UiTexts.h"
#include "app/ui/pages/MenuBarInstall.h"
#include "app/ui/pages/PageMessagePresenter.h"
#include "app/ui/pages/PageTexts.h"
#include "app/ui/pages/PopupLayerService.h"
#include "app/ui/pages/RemoteNoticeSupport.h"
#include "app/ui/pages/UiPointerTracker.h"
#include "app/ui/studio/MainStudioPanel.h"
#include "app/viewport/scene/MarkerSpawner.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/ui/PanelSettings.h"
#include "platform/engine/ui/UIDocument.h"
#include "platform/scenegizmo/SceneGizmo.h"
#include "player/SceneDocument.h"
#include "player/StudioPageRoutines.h"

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
  // The page transition overlay over the page, made first: its start makes it the presenter host
  // the page binds at its own start, and its fade carries a page change to the next page.
  const auto presenter = engine::GameObject::Create("BrowserPresenter");
  AddSceneDocument(*presenter, document->panelSettings, std::string(ui::PageTexts::kPresenterDocument), 1.0f);
  presenter->AddComponent<ui::PageMessagePresenter>();
  object->AddComponent<ContextMenuPanel>();
  // The studio panel beside the page: an avatar chosen in the page's avatar list opens its set-up
  // on the studio page of the controller's object. The panel prepares no document of its own
  // here (the page's document has no studio footer), so it stays disabled; it runs the openings.
  const engine::Ref<engine::GameObject> studioHost = controller->gameObject();
  const auto studio = object->AddComponent<MainStudioPanel>(
      std::make_shared<StudioPageRoutines>([studioHost] { return studioHost; }));
  studio->SetEnabled(false);
  const auto page = object->AddComponent<browser::BrowserPages>();
  // The page flow shows the content (the busy indicator, the dialog) over a blurred capture of
  // the page.
  page->backdrop = object->AddComponent<BackdropCapture>();
  // The menu bar over the page's frame (its document holds the bar), with the user menu, the UI
  // scale and the dialog its buttons open.
  const engine::Ref<ui::MenuBarPanel> bar = ui::InstallMenuBar(*page);
  page->Controller = controller;
  page->OrbitCamera = controller->CameraController;
  // The guidance hint leads from the first tracked marker (on the floor), while the spawner's
  // object is active and holds one.
  page->FirstMarkerProbe = [controller]() -> std::optional<engine::Vector3> {
    const auto spawner = controller ? engine::DynamicRefCast<MarkerSpawner>(controller->Markers) : engine::Ref<MarkerSpawner>();
    if (!spawner || !spawner->gameObject()->activeInHierarchy() || spawner->Markers().empty()) return std::nullopt;
    const engine::Ref<engine::GameObject>& first = spawner->Markers().front().second;
    if (!first) return std::nullopt;
    engine::Vector3 position = first->transform()->position();
    position.y = 0.0f;
    return position;
  };
  // The overlay's orientation gizmo draws from a gizmo object of the scene.
  const auto gizmo = engine::GameObject::Create("Gizmo");
  gizmo->AddComponent<scenegizmo::SceneGizmo>();
  page->GizmoSource = gizmo;
  page->ListItemTemplate = LoadUiDocument(std::string(ui::UiTexts::kListRowTemplatePath));
  // The remote notice (asked for while the remote-control output is chosen) shows on the page's
  // notice button through the popup layer, drawn over the page on the same panel.
  const auto popupObject = engine::GameObject::Create("BrowserPopupLayer");
  const auto popupDocument =
      AddSceneDocument(*popupObject, document->panelSettings, std::string(ui::PageTexts::kPopupLayerDocument), 1.0f);
  // The layer spans the screen: only its popups' buttons take the pointer, never the page's clicks.
  popupDocument->rootVisualElement()->pickingMode = engine::PickingMode::Ignore;
  const auto popups = popupObject->AddComponent<ui::PopupLayerService>();
  popupObject->AddComponent<ui::UiPointerTracker>();  // the popups close when the pointer leaves them
  // The record button's popups (no description selected, none captured yet) show there too.
  page->Popups = popups.shared();
  // Opening a menu page closes the layer's popups, the tooltip of the button pressed among them.
  bar->Popups = popups.shared();
  const auto notice = std::make_shared<ui::RemoteNoticeSupport>(page, popups);
  page->NoticeCheck = notice;
  page->Support = notice;
}

}  // namespace appweave::player
