/*
 * Turns lists of polylines into settings on pooled line renderers. The three setters differ only
 * in how they work out the width; each ends in Draw, which first grows the pool to the length of
 * the list and then goes over the whole pool. Lines take their layer, parent, material and colours
 * when they are created, so the constructor sets all of these up before any draw; later draws
 * change only the enabled flag, width and points.
 */
#include "app/viewport/overlays/PolylineSet.h"

#include <string>
#include <utility>

#include "app/ik/ChainPassSet.h"
#include "app/viewport/scene/ViewSceneValues.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/core/Object.h"

namespace appweave {

PolylineSet::PolylineSet(std::shared_ptr<const IViewportCamera> camera, const engine::Ref<engine::Transform>& parent,
                         engine::Ref<engine::Material> material, engine::Color colour)
    : viewportCamera_(std::move(camera)),
      material_(std::move(material)),
      vertexColour_(1.0f, 1.0f, 1.0f, colour.a) {
  // Tests the member, since the parameter has already been moved from. Throwing before the root is
  // created leaves no stray object in the scene.
  if (!viewportCamera_) throw engine::NullReferenceException("PolylineSet: the viewport camera is missing");
  root_ = engine::GameObject::Create(std::string(ViewSceneValues::kPolylineRootName));
  root_->SetLayer(viewportCamera_->OverlayLayer());
  root_->transform()->SetParent(parent, false);
  propertyBlock_.SetColor(ViewSceneValues::kColourProperty, engine::Color(colour.r, colour.g, colour.b, 1.0f));
  root_->SetActive(false);
}

void PolylineSet::SetLines(const TorsoHeadVolume& source) {
  // The list is a member so that clearing it keeps its capacity for the next volume.
  polylines_.clear();
  ChainPassSet::BuildSegments(source, polylines_);
  Draw(polylines_, viewportCamera_->GetOverlayLineWidth());
}

void PolylineSet::SetLinesScaled(std::span<const Polyline> lines, float factor) {
  Draw(lines, viewportCamera_->GetOverlayLineWidth() * factor);
}

void PolylineSet::SetLinesByObjectScale(std::span<const Polyline> lines, float factor) {
  // Only the x scale counts: a world x scale of 2 with factor 0.01 gives width 0.02.
  Draw(lines, root_->transform()->lossyScale().x * factor);
}

void PolylineSet::Draw(std::span<const Polyline> lines, float width) {
  while (pool_.size() < lines.size()) {
    const engine::Ref<engine::GameObject> object =
        engine::GameObject::Create(std::string(ViewSceneValues::kPolylineLineName));
    object->SetLayer(root_->layer());
    object->transform()->SetParent(root_->transform(), false);
    const engine::Ref<engine::LineRenderer> line = object->AddComponent<engine::LineRenderer>();
    line->SetUseWorldSpace(false);
    line->SetSharedMaterials({material_});
    line->SetPropertyBlock(propertyBlock_);
    line->SetStartColor(vertexColour_);
    line->SetEndColor(vertexColour_);
    line->SetNumCapVertices(kCapVertices);
    line->SetNumCornerVertices(kCornerVertices);
    pool_.push_back(line);
  }
  for (std::size_t i = 0; i < pool_.size(); ++i) {
    const engine::Ref<engine::LineRenderer>& line = pool_[i];
    line->SetEnabled(i < lines.size());
    if (i >= lines.size()) continue;
    line->SetWidthMultiplier(width);
    line->SetPositions(lines[i]);
  }
}

void PolylineSet::SetVisible(bool visible) { root_->SetActive(visible); }

void PolylineSet::Destroy() { engine::Object::Destroy(root_); }

}  // namespace appweave
