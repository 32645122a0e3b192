// The scene assets of the studio's view components, built in code: the templates they copy (each
// made inactive, so that it does not draw itself) and the materials they draw with. Names, sizes
// and colours are in ViewSceneValues.h. Main thread only.
#pragma once

#include "app/viewport/overlays/TransformMarker.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/render/LineRenderer.h"
#include "platform/engine/render/Material.h"

namespace appweave::ViewSceneAssets {

// A white sphere of diameter 1 with a TransformMarker colouring its renderer.
engine::Ref<TransformMarker> MakeTransformMarkerTemplate();
// A world-space line 1 unit wide (callers set the widths) in the line shader.
engine::Ref<engine::LineRenderer> MakeMarkerLineTemplate();
// The capture-area box's edge: a white world-space line 1 cm wide.
engine::Ref<engine::LineRenderer> MakeAreaLineTemplate();
// A floor marker: a RendererToggle over two flat discs, the first look's and the second look's.
engine::Ref<engine::GameObject> MakeFloorMarkerTemplate();
// The ground ring's source material (flat colour; the ring copies it).
engine::Ref<engine::Material> MakeGroundRingMaterial();

}  // namespace appweave::ViewSceneAssets
