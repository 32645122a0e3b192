#include "player/SceneBuilder.h"

#include <string>

#include "app/avatar/AvatarSlot.h"
#include "app/core/PlatformVariantSet.h"
#include "app/core/StudioViewObjects.h"
#include "app/core/ViewSceneParts.h"
#include "app/tracking/ServiceHostComponent.h"
#include "app/viewport/render/ViewRenderTemplates.h"
#include "app/web/PointCloudRenderer.h"
#include "app/web/PointCloudShader.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/LineRenderer.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/MeshRenderer.h"
#include "player/CharacterTemplate.h"

namespace appweave::player {

namespace {

template <class T>
engine::Ref<T> Part(const char* name) {
  return engine::GameObject::Create(name)->AddComponent<T>();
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
  controller->Markers = Part<MarkerSpawner>("Markers");
  // The outline's line is a template the outline copies; the template itself stays hidden.
  const auto lines = engine::GameObject::Create("Outline");
  controller->SkeletonLines = lines->AddComponent<SkeletonLineView>();
  lines->AddComponent<engine::LineRenderer>();
  lines->SetActive(false);
  controller->OverlayRoot = engine::GameObject::Create("Overlay");
  controller->MarkerToggle = Part<RendererToggle>("Ground");
  controller->CameraController = Part<OrbitCameraController>("Camera");
  controller->DeviceBridges = Part<PlatformVariantSet>("Bridges");
  controller->DeviceBridges->CharacterTemplate = CharacterTemplate::Build();
  controller->AuxObject = Part<PointCloudRenderer>("PointCloud");
  controller->AuxObject->Material = engine::Material::Create(std::string(PointCloudShader::kName));
  return controller;
}

engine::Ref<TakeReviewController> BuildReview() {
  const auto review = Part<TakeReviewController>("Review");
  review->CharacterSetup = Part<PlatformVariantSet>("Characters");
  review->CharacterSetup->CharacterTemplate = CharacterTemplate::Build();
  review->FootMarker = ViewRenderTemplates::CreatePairMarker("Contacts");
  review->BoneOverlay = ViewRenderTemplates::CreateSkeletonOverlays("Overlay");
  review->CameraController = Part<OrbitCameraController>("Camera");
  review->ViewRenderer = ViewRenderTemplates::CreateViewRenderer("Renderer", false);
  review->PrimarySlot = Part<AvatarSlot>("Slot");
  review->GhostSlot = Part<AvatarSlot>("Ghost");
  return review;
}

engine::Ref<AreaSetupViewController> BuildAreaSetup() {
  const auto view = Part<AreaSetupViewController>("AreaView");
  view->Service = Part<ServiceHostComponent>("Service");
  view->PointCloud = Part<PointCloudRenderer>("PointCloud");
  view->PointCloud->Material = engine::Material::Create(std::string(PointCloudShader::kName));
  view->Markers = Part<MarkerSpawner>("Markers");
  view->Ground = Part<RendererToggle>("Ground");
  view->Outline = Part<SkeletonLineView>("Outline");
  view->FrontCamera = Part<ViewCamera>("FrontCamera");
  view->SideCamera = Part<ViewCamera>("SideCamera");
  view->FloorPlane = engine::GameObject::Create("Floor");
  view->Renderer = ViewRenderTemplates::CreateViewRenderer("Renderer", false);
  return view;
}

engine::Ref<PointCloudViewController> BuildPointCloud() {
  const auto view = Part<PointCloudViewController>("PointCloudView");
  view->Service = Part<ServiceHostComponent>("Service");
  const auto image = Part<engine::MeshRenderer>("Image");
  image->SetSharedMaterials({engine::Material::Create("image")});
  view->ImageObject = image;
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
  }
  return scene;
}

}  // namespace appweave::player
