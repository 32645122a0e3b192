#include "player/SceneBuilder.h"

#include <memory>
#include <string>
#include <string_view>

#include "app/avatar/AvatarSlot.h"
#include "app/core/PlatformVariantSet.h"
#include "app/core/StudioViewObjects.h"
#include "app/core/ViewSceneParts.h"
#include "app/tracking/ServiceHostComponent.h"
#include "app/ui/browser/CaptureAreaMapImage.h"
#include "app/ui/browser/CaptureAreaPanel.h"
#include "app/ui/browser/SetupTexts.h"
#include "app/ui/browser/StreamCheckPanel.h"
#include "app/ui/pages/PageMessagePresenter.h"
#include "app/ui/pages/PageTexts.h"
#include "app/viewport/camera/EngineViewCamera.h"
#include "app/viewport/camera/OrbitCameraController.h"
#include "app/viewport/scene/AreaBoxView.h"
#include "app/viewport/scene/CameraLayerSwitch.h"
#include "app/viewport/scene/GroundRing.h"
#include "app/viewport/scene/MarkerSpawner.h"
#include "app/viewport/scene/ViewSceneAssets.h"
#include "app/viewport/scene/ViewSceneValues.h"
#include "app/viewport/render/ViewRenderPipeline.h"
#include "app/viewport/render/ViewRenderTemplates.h"
#include "app/viewport/render/ViewportRenderValues.h"
#include "app/web/PointCloudRenderer.h"
#include "app/web/PointCloudShader.h"
#include "app/web/WebApiClient.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/pipeline/UniversalAdditionalCameraData.h"
#include "platform/engine/ui/PanelSettings.h"
#include "platform/engine/ui/UIDocument.h"
#include "platform/engine/ui/VisualTreeAsset.h"
#include "player/BrowserPageScene.h"
#include "player/CharacterTemplate.h"
#include "player/SceneDocument.h"
#include "player/TakeEditorPage.h"

namespace appweave::player {

namespace {

template <class T>
engine::Ref<T> Part(const char* name) {
  return engine::GameObject::Create(name)->AddComponent<T>();
}

// A page: its document (on a panel of its own) and its page component on one object, with the
// page transition overlay over it (made first: its start makes it the presenter host the page
// binds at its own start, and its fade carries a page change to the next page).
template <class T>
engine::Ref<T> PageObject(const char* name, std::string_view document) {
  const auto object = engine::GameObject::Create(name);
  const auto ui = object->AddComponent<engine::UIDocument>();
  ui->panelSettings = std::make_shared<engine::PanelSettings>();
  ui->visualTreeAsset = engine::VisualTreeAsset::Load(document);
  // Enabled again so that the document builds its tree from the asset just set.
  ui->SetEnabled(false);
  ui->SetEnabled(true);
  const auto presenter = engine::GameObject::Create(std::string(name) + "Presenter");
  AddSceneDocument(*presenter, ui->panelSettings, std::string(ui::PageTexts::kPresenterDocument), 1.0f);
  presenter->AddComponent<ui::PageMessagePresenter>();
  return object->AddComponent<T>();
}

// The view objects with their templates and materials.

// A camera (not drawn until something renders it) orbiting a pivot in front of it.
engine::Ref<OrbitCameraController> OrbitCamera(const char* name) {
  const auto object = engine::GameObject::Create(name);
  object->AddComponent<engine::Camera>()->SetEnabled(false);
  const auto pivot = engine::GameObject::Create(std::string(name) + "Pivot");
  pivot->transform()->SetPosition(engine::Vector3(0.0f, ViewSceneValues::kPivotHeight, 0.0f));
  object->transform()->SetPosition(ViewSceneValues::kCameraStartPosition);
  object->transform()->LookAt(pivot->transform()->position());
  const auto controller = object->AddComponent<OrbitCameraController>();
  controller->target = pivot;
  controller->pivotHeight = ViewSceneValues::kPivotHeight;
  return controller;
}

engine::Ref<AreaBoxView> AreaBox(const char* name, int layer = 0) {
  const auto box = Part<AreaBoxView>(name);
  box->lineTemplate = ViewSceneAssets::MakeAreaLineTemplate();
  // The edges are copies of the template and keep its layer.
  box->lineTemplate->gameObject()->SetLayer(layer);
  box->lineTemplate->transform()->SetParent(box->transform(), false);
  box->height = ViewSceneValues::kAreaBoxHeight;
  return box;
}

engine::Ref<GroundRing> Ring(const char* name) {
  const auto ring = Part<GroundRing>(name);
  ring->sourceMaterial = ViewSceneAssets::MakeGroundRingMaterial();
  return ring;
}

engine::Ref<MarkerSpawner> Spawner(const char* name) {
  const auto spawner = Part<MarkerSpawner>(name);
  spawner->markerPrefab = ViewSceneAssets::MakeFloorMarkerTemplate();
  spawner->markerPrefab->transform()->SetParent(spawner->transform(), false);
  return spawner;
}

engine::Ref<MainController> BuildStudio() {
  // The controller first: objects are destroyed in creation order, and the controller's clean-up
  // still reaches the service host's subscribers.
  const auto controller = Part<MainController>("Studio");
  controller->Service = Part<ServiceHostComponent>("Service");
  // The view rendering: the tracking camera's view with its frame lines, the contact markers, the
  // skeleton overlays and the material the service camera's calibration is loaded into.
  controller->Renderer = ViewRenderTemplates::CreateViewRenderer("Renderer", true);
  controller->ContactMarkers = ViewRenderTemplates::CreatePairMarker("Contacts");
  controller->OverlayHolder = ViewRenderTemplates::CreateSkeletonOverlays("SkeletonOverlay")->gameObject();
  controller->ProjectionMaterial = engine::Material::Create("Headless/UnlitTexture");
  controller->Markers = Spawner("Markers");
  controller->SkeletonLines = AreaBox("Outline", ViewSceneValues::kAreaLayer);
  controller->OverlayRoot = engine::GameObject::Create("Overlay");
  controller->MarkerToggle = Ring("Ground");
  controller->CameraController = OrbitCamera("Camera");
  // The studio's main camera draws the scene (when cameras draw at all) with the picture behind
  // it while the tracking hint shows; the view's render camera draws over its own picture.
  const engine::Ref<engine::Camera> mainCamera = controller->CameraController->GetComponent<engine::Camera>();
  mainCamera->SetEnabled(true);
  engine::Color background = mainCamera->backgroundColor();
  background.a = 1.0f;  // opaque pictures
  mainCamera->SetBackgroundColor(background);
  const ViewRenderPipeline pipeline = ViewRenderPipeline::Create(1 << ViewportRenderValues::kOutlineLayer);
  const engine::Ref<engine::Camera> viewCamera = controller->Renderer->GetComponent<engine::Camera>();
  pipeline.Copy->SourceTexture = viewCamera->targetTexture();
  engine::GetUniversalAdditionalCameraData(*viewCamera)->SetRenderer(ViewRenderPipeline::kOutlineRenderer);
  pipeline.Install();
  // While the tracking hint copies the tracking picture behind the scene, that picture already
  // holds the capture area's floor outline as the tracking camera sees it (the view camera draws
  // the area box). The main camera would draw the same box again from where it stands, matching
  // nothing in the picture: in the orthographic front view that calibration leaves, the floor
  // edges lie edge-on and collapse into one bare line at floor height that runs out into the
  // bands beside the picture. So the main camera draws the box only while no picture is behind
  // it (calibration, lost tracking, the hint switched off).
  const auto areaSwitch = Part<CameraLayerSwitch>("AreaOnMainCamera");
  areaSwitch->camera = mainCamera;
  areaSwitch->layer = ViewSceneValues::kAreaLayer;
  controller->ToggledComponents = {areaSwitch};
  controller->DeviceBridges = Part<PlatformVariantSet>("Bridges");
  controller->DeviceBridges->CharacterTemplate = CharacterTemplate::Build();
  controller->AuxObject = Part<PointCloudRenderer>("PointCloud");
  controller->AuxObject->Material = engine::Material::Create(std::string(PointCloudShader::kName));
  // The account refresh runs on the web client (kept across scene loads).
  controller->AccountHost = WebApiClient::FindOrCreate();
  AddBrowserPage(controller);
  return controller;
}

engine::Ref<TakeReviewController> BuildReview() {
  const auto review = Part<TakeReviewController>("Review");
  review->CharacterSetup = Part<PlatformVariantSet>("Characters");
  review->CharacterSetup->CharacterTemplate = CharacterTemplate::Build();
  review->FootMarker = ViewRenderTemplates::CreatePairMarker("Contacts");
  review->BoneOverlay = ViewRenderTemplates::CreateSkeletonOverlays("Overlay");
  review->CameraController = OrbitCamera("Camera");
  // The review camera draws the take under the take editor's 3D view (which fits it to that
  // area), as the studio's main camera draws the live view.
  const engine::Ref<engine::Camera> reviewCamera = review->CameraController->GetComponent<engine::Camera>();
  reviewCamera->SetEnabled(true);
  engine::Color reviewBackground = reviewCamera->backgroundColor();
  reviewBackground.a = 1.0f;  // an opaque picture under the page
  reviewCamera->SetBackgroundColor(reviewBackground);
  review->ViewRenderer = ViewRenderTemplates::CreateViewRenderer("Renderer", false);
  review->PrimarySlot = Part<AvatarSlot>("Slot");
  review->GhostSlot = Part<AvatarSlot>("Ghost");
  AddTakeEditorPage(review);
  return review;
}

engine::Ref<AreaSetupViewController> BuildAreaSetup() {
  const auto view = Part<AreaSetupViewController>("AreaView");
  view->Service = Part<ServiceHostComponent>("Service");
  view->PointCloud = Part<PointCloudRenderer>("PointCloud");
  view->PointCloud->Material = engine::Material::Create(std::string(PointCloudShader::kName));
  view->Markers = Spawner("Markers");
  view->Ground = Ring("Ground");
  const engine::Ref<AreaBoxView> outline = AreaBox("Outline");
  view->Outline = outline;
  // The area's floor carries the outline the three views draw (its edges are placed in the
  // floor's own space) and the ground ring: the page's raise, lower and tilt buttons move it, so
  // every view shows the floor move while a button is held. The tracked markers stay where the
  // service sees them.
  const auto floor = engine::GameObject::Create("AreaFloor");
  outline->lineTemplate->SetUseWorldSpace(false);
  outline->transform()->SetParent(floor->transform(), false);
  view->Ground->transform()->SetParent(floor->transform(), false);
  view->AdjustTarget = floor->transform();
  view->FrontCamera = Part<EngineViewCamera>("FrontCamera");
  view->SideCamera = Part<EngineViewCamera>("SideCamera");
  view->FloorPlane = engine::GameObject::Create("Floor");
  view->Renderer = ViewRenderTemplates::CreateViewRenderer("Renderer", false);
  view->OverviewCamera = Part<EngineViewCamera>("OverviewCamera");
  // The guided set-up's capture area page over this view.
  const auto page = PageObject<browser::CaptureAreaPanel>("CaptureAreaPage", browser::SetupTexts::kCaptureAreaDocument);
  page->Controller = view;
  page->BelowMapImage = browser::CaptureAreaMapImage::Create();
  return view;
}

engine::Ref<PointCloudViewController> BuildPointCloud() {
  const auto view = Part<PointCloudViewController>("PointCloudView");
  view->Service = Part<ServiceHostComponent>("Service");
  const auto image = Part<engine::MeshRenderer>("Image");
  image->SetSharedMaterials({engine::Material::Create("image")});
  view->ImageObject = image;
  // The guided set-up's stream check page over this view.
  const auto page = PageObject<browser::StreamCheckPanel>("StreamCheckPage", browser::SetupTexts::kStreamCheckDocument);
  page->Controller = view;
  return view;
}

}  // namespace

BuiltScene BuildScene(SceneKind kind) {
  BuiltScene scene;
  scene.Kind = kind;
  switch (kind) {
    case SceneKind::Studio: scene.Studio = BuildStudio(); break;
    case SceneKind::Review: scene.Review = BuildReview(); break;
    case SceneKind::AreaSetup: scene.AreaSetup = BuildAreaSetup(); break;
    case SceneKind::PointCloud: scene.PointCloud = BuildPointCloud(); break;
    case SceneKind::UiGallery: scene.Gallery = Part<UiGalleryView>("Gallery"); break;
    case SceneKind::Setup: scene.Setup = Part<SetupSceneView>("Setup"); break;
    case SceneKind::Start: scene.Start = Part<StartPageView>("Start"); break;
    case SceneKind::Stream: scene.Stream = Part<StreamPageView>("Stream"); break;
  }
  return scene;
}

}  // namespace appweave::player
