/*
 * Assembles the views' helper objects in code. Each public function creates a root game object,
 * adds components, fills in their materials, meshes and targets, and returns the component callers
 * work with. The fields are filled right after AddComponent because the drawers' Start methods
 * copy the materials they find there.
 */
#include "app/viewport/render/ViewRenderTemplates.h"

#include <vector>

#include "app/viewport/render/PoseOverlayDrawer.h"
#include "app/viewport/render/SilhouetteSkeletonDrawer.h"
#include "app/viewport/render/ViewportRenderShaders.h"
#include "app/viewport/render/ViewportRenderValues.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/LineRenderer.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/MeshFilter.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/PrimitiveMeshes.h"
#include "platform/engine/render/RenderTexture.h"

namespace appweave::ViewRenderTemplates {

namespace {

namespace values = ViewportRenderValues;

engine::Color ColorOf(const float (&rgba)[4]) { return engine::Color(rgba[0], rgba[1], rgba[2], rgba[3]); }

engine::Ref<engine::GameObject> ChildOf(const engine::Ref<engine::GameObject>& parent, const std::string& name) {
  const engine::Ref<engine::GameObject> child = engine::GameObject::Create(name);
  // False keeps the child's local transform as it is, so the child follows the parent's placement.
  child->transform()->SetParent(parent->transform(), false);
  return child;
}

// A unit cube scaled to the size (metres), centred on the origin.
engine::Ref<engine::Mesh> BoxMesh(engine::Vector3 size) {
  // The size is baked into the vertices, which leaves the object's transform scale at one. A size
  // of (2, 1, 2) moves a corner at (0.5, 0.5, 0.5) to (1, 0.5, 1).
  engine::Ref<engine::Mesh> mesh = engine::PrimitiveMeshes::Build(engine::PrimitiveType::Cube);
  std::vector<engine::Vector3> vertices = mesh->vertices();
  for (engine::Vector3& v : vertices) v = engine::Vector3::Scale(v, size);
  mesh->SetVertices(std::move(vertices));
  // Culling relies on the bounds, so they have to follow the moved vertices.
  mesh->RecalculateBounds();
  return mesh;
}

}  // namespace

engine::Ref<LineGroup> CreateFrameLines(const engine::Ref<engine::Camera>& camera) {
  const engine::Ref<engine::GameObject> object = engine::GameObject::Create("FrameLines");
  const engine::Ref<engine::LineRenderer> line = ChildOf(object, "FrameLine")->AddComponent<engine::LineRenderer>();
  line->SetSharedMaterials({engine::Material::Create(std::string(values::kLineShader))});
  line->SetWidthMultiplier(values::kFrameLineWidth);
  line->SetUseWorldSpace(true);
  const engine::Ref<LineGroup> group = object->AddComponent<LineGroup>();
  // The line sits on a child object, which keeps the template apart from the object that carries
  // the group.
  group->Template = line;
  group->Camera = camera;
  return group;
}

engine::Ref<ViewportRenderer> CreateViewRenderer(const std::string& name, bool withFrameLines) {
  const engine::Ref<engine::GameObject> object = engine::GameObject::Create(name);
  const engine::Ref<engine::Camera> camera = object->AddComponent<engine::Camera>();
  camera->SetTargetTexture(
      engine::RenderTexture::Create(values::kReferenceWidth, values::kReferenceHeight, values::kViewDepthBits));
  // Only depth is cleared, so colour already in the target stays beneath the scene.
  camera->SetClearFlags(engine::CameraClearFlags::Depth);
  const engine::Ref<ViewportRenderer> renderer = object->AddComponent<ViewportRenderer>();
  renderer->OverlayMaterial = ViewportRenderShaders::CreateOverlayMaterial();
  renderer->ImageMaterial = ViewportRenderShaders::CreateImageMaterial();
  // The frame lines become a root object of their own, not a child of the view; only this
  // reference and the camera passed in tie the two together.
  if (withFrameLines) renderer->FrameLines = CreateFrameLines(camera);
  return renderer;
}

engine::Ref<PairMarker> CreatePairMarker(const std::string& name) {
  const engine::Ref<engine::GameObject> object = engine::GameObject::Create(name);
  // The box goes on a child, so the template is a different object from the one holding
  // PairMarker.
  const engine::Ref<engine::GameObject> marker = ChildOf(object, "Marker");
  marker->AddComponent<engine::MeshFilter>()->SetSharedMesh(
      BoxMesh(engine::Vector3(values::kMarkerSide, values::kMarkerHeight, values::kMarkerSide)));
  marker->AddComponent<engine::MeshRenderer>()->SetSharedMaterials(
      {engine::Material::Create(std::string(values::kMarkerShader))});
  const engine::Ref<PairMarker> pair = object->AddComponent<PairMarker>();
  pair->Template = marker;
  pair->ColorA = ColorOf(values::kMarkerColorA);
  pair->ColorB = ColorOf(values::kMarkerColorB);
  return pair;
}

engine::Ref<BoneOverlay> CreateSkeletonOverlays(const std::string& name) {
  const engine::Ref<engine::GameObject> object = engine::GameObject::Create(name);
  // DrawBone needs a mesh centred on the origin with a z extent of one, which this cube has. Both
  // drawers share it, since they scale it through matrices and leave its vertices alone.
  const engine::Ref<engine::Mesh> mesh = BoxMesh(engine::Vector3::one);
  const engine::Ref<SilhouetteSkeletonDrawer> drawer = object->AddComponent<SilhouetteSkeletonDrawer>();
  drawer->OverlayMaterial = ViewportRenderShaders::CreatePoseOverlayMaterial();
  drawer->SilhouetteMaterial = ViewportRenderShaders::CreateSilhouetteMaterial();
  // No depth bits here: depth goes to DepthTarget, which has the same width and height because the
  // two are bound together.
  drawer->ColorTarget = engine::RenderTexture::Create(values::kMaskWidth, values::kMaskHeight, 0);
  drawer->DepthTarget = engine::RenderTexture::Create(values::kMaskWidth, values::kMaskHeight, values::kViewDepthBits);
  drawer->Mesh = mesh;
  const engine::Ref<BoneOverlay> overlay = object->AddComponent<BoneOverlay>();
  overlay->Drawer = drawer;
  // The overlay gets no reference to this drawer, so it has to be found as a component of the same
  // object. It has its own material, as each drawer sets different textures and colours.
  const engine::Ref<PoseOverlayDrawer> pose = object->AddComponent<PoseOverlayDrawer>();
  pose->Material = ViewportRenderShaders::CreatePoseOverlayMaterial();
  pose->Mesh = mesh;
  return overlay;
}

}  // namespace appweave::ViewRenderTemplates
