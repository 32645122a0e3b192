/*
 * Switches between two renderers according to `mode`. Refresh and HideAll first call
 * TakeRenderers, so they work before Awake has run, provided that both holders carry a renderer.
 */
#include "app/viewport/scene/RendererToggle.h"

#include "app/core/StudioViewObjects.h"

namespace appweave {

void RendererToggle::Awake() { TakeRenderers(); }

void RendererToggle::TakeRenderers() {
  // Fills only empty references, so repeated calls are cheap and keep a renderer that is already
  // set.
  if (!rendererA && objectA) rendererA = objectA->GetComponent<engine::Renderer>();
  if (!rendererB && objectB) rendererB = objectB->GetComponent<engine::Renderer>();
}

void RendererToggle::RemapReferences(const engine::ObjectRemap& remap) {
  objectA = remap(objectA);
  objectB = remap(objectB);
  rendererA = remap(rendererA);
  rendererB = remap(rendererB);
}

void RendererToggle::ResetMode() { mode = IMarkerSpawner::kFirstLook; }

void RendererToggle::SetMode(std::string_view look) {
  mode = std::string(look);
  Refresh();
}

void RendererToggle::Refresh() {
  const bool first = mode == IMarkerSpawner::kFirstLook;
  // An unknown name stays stored in `mode`, but both renderers keep their present state, even
  // after HideAll.
  if (!first && mode != IMarkerSpawner::kSecondLook) return;
  TakeRenderers();
  rendererA->SetEnabled(first);
  rendererB->SetEnabled(!first);
}

void RendererToggle::HideAll() {
  TakeRenderers();
  rendererA->SetEnabled(false);
  rendererB->SetEnabled(false);
}

}  // namespace appweave
