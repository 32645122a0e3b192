/*
 * Assembles the template objects and materials in code. FlatMaterial, PrimitiveObject and
 * LineTemplate do the shared work, and the public functions add names, sizes, components and
 * hierarchy. Each call creates new objects and materials; only the primitive meshes are shared.
 * Templates are switched inactive once they are complete, so a copy has to be made active before
 * it shows, as MarkerSpawner does with its markers.
 */
#include "app/viewport/scene/ViewSceneAssets.h"

#include <string>

#include "app/viewport/scene/RendererToggle.h"
#include "app/viewport/scene/ViewSceneValues.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/render/MeshFilter.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/PrimitiveMeshes.h"

namespace appweave::ViewSceneAssets {

using engine::Ref;

namespace {

Ref<engine::Material> FlatMaterial(engine::Color colour) {
  const Ref<engine::Material> material = engine::Material::Create(std::string(ViewSceneValues::kFlatShader));
  material->SetColor(ViewSceneValues::kColourProperty, colour);
  return material;
}

// An object named name drawing the primitive's shared mesh with material.
Ref<engine::MeshRenderer> PrimitiveObject(std::string_view name, engine::PrimitiveType type,
                                          const Ref<engine::Material>& material) {
  // The object is left active; the callers either deactivate it or put it under a root that they
  // deactivate.
  const Ref<engine::GameObject> object = engine::GameObject::Create(std::string(name));
  // The mesh comes from the engine's shared primitives, so it must not be edited here; size is set
  // through the transform instead.
  object->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::PrimitiveMeshes::Get(type));
  const Ref<engine::MeshRenderer> renderer = object->AddComponent<engine::MeshRenderer>();
  renderer->SetSharedMaterials({material});
  renderer->SetShadowCastingMode(engine::ShadowCastingMode::Off);
  return renderer;
}

Ref<engine::LineRenderer> LineTemplate(std::string_view name, float width, engine::Color colour) {
  const Ref<engine::GameObject> object = engine::GameObject::Create(std::string(name));
  const Ref<engine::LineRenderer> line = object->AddComponent<engine::LineRenderer>();
  const Ref<engine::Material> material = engine::Material::Create(std::string(ViewSceneValues::kLineShader));
  // The line shader multiplies vertex colour by material colour, so white lets the line's own
  // start and end colours through unchanged.
  material->SetColor(ViewSceneValues::kColourProperty, engine::Color(1.0f, 1.0f, 1.0f, 1.0f));
  line->SetSharedMaterials({material});
  // Points given to the line are world positions, so moving or parenting its object does not shift
  // them.
  line->SetUseWorldSpace(true);
  line->SetWidthMultiplier(width);
  line->SetStartColor(colour);
  line->SetEndColor(colour);
  object->SetActive(false);
  return line;
}

}  // namespace

Ref<TransformMarker> MakeTransformMarkerTemplate() {
  const Ref<engine::MeshRenderer> renderer = PrimitiveObject(
      ViewSceneValues::kTransformMarkerName, engine::PrimitiveType::Sphere, FlatMaterial({1.0f, 1.0f, 1.0f, 1.0f}));
  const Ref<TransformMarker> marker = renderer->gameObject()->AddComponent<TransformMarker>();
  // The sphere's renderer sits on the same object as the marker and is handed over directly.
  marker->markerRenderer = renderer;
  marker->gameObject()->SetActive(false);
  return marker;
}

Ref<engine::LineRenderer> MakeMarkerLineTemplate() {
  return LineTemplate(ViewSceneValues::kMarkerLineName, 1.0f, engine::Color(1.0f, 1.0f, 1.0f, 1.0f));
}

Ref<engine::LineRenderer> MakeAreaLineTemplate() {
  return LineTemplate(ViewSceneValues::kAreaLineName, ViewSceneValues::kAreaLineWidth, ViewSceneValues::kAreaLineColour);
}

Ref<engine::GameObject> MakeFloorMarkerTemplate() {
  const Ref<engine::GameObject> root = engine::GameObject::Create(std::string(ViewSceneValues::kFloorMarkerTemplateName));
  const Ref<RendererToggle> toggle = root->AddComponent<RendererToggle>();
  // The cylinder primitive is 2 high and 1 across.
  const engine::Vector3 disc(ViewSceneValues::kFloorMarkerDiameter, ViewSceneValues::kFloorMarkerThickness / 2.0f,
                             ViewSceneValues::kFloorMarkerDiameter);
  // Builds one disc under the root and returns its object, because the toggle stores holders and
  // looks up their renderers itself in TakeRenderers.
  const auto look = [&](std::string_view name, engine::Color colour) {
    const Ref<engine::MeshRenderer> renderer =
        PrimitiveObject(name, engine::PrimitiveType::Cylinder, FlatMaterial(colour));
    renderer->transform()->SetParent(root->transform(), false);
    // The scale is (0.2, 0.0025, 0.2): the primitive's height of 2 becomes 2 x 0.0025 = 0.005, and
    // its width of 1 becomes 0.2.
    renderer->transform()->SetLocalScale(disc);
    return renderer->gameObject();
  };
  toggle->objectA = look(ViewSceneValues::kFloorMarkerFirstName, ViewSceneValues::kFloorMarkerFirstColour);
  toggle->objectB = look(ViewSceneValues::kFloorMarkerSecondName, ViewSceneValues::kFloorMarkerSecondColour);
  // Only stores the first look. Both discs stay enabled until a Refresh, which MarkerSpawner runs
  // on each copy at the end of a sync.
  toggle->ResetMode();
  root->SetActive(false);
  return root;
}

// GroundRing::SetUp copies this material before colouring it, so one source can serve several
// rings.
Ref<engine::Material> MakeGroundRingMaterial() { return FlatMaterial({1.0f, 1.0f, 1.0f, 1.0f}); }

}  // namespace appweave::ViewSceneAssets
