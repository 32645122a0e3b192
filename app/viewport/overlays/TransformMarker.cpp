/*
 * Picks a marker's colour through an ordered chain of tests and writes it to the marker's
 * material.
 */
#include "app/viewport/overlays/TransformMarker.h"

#include "app/viewport/scene/ViewSceneValues.h"

namespace appweave {

engine::Color TransformMarker::ColourFor(bool isSelected, bool emphasised, bool focused) const {
  // The order of the tests is the rule: a marker both focused and selected gets focusColour.
  if (focused) return focusColour;
  if (emphasised) return styleColour;
  if (isSelected) return selectedColour;
  if (tinted) return tintVariant ? tintColourA : tintColourB;
  return baseColour;
}

void TransformMarker::SetState(bool isSelected, bool emphasised, bool focused) {
  selected = isSelected;
  markerRenderer->material()->SetColor(ViewSceneValues::kColourProperty, ColourFor(isSelected, emphasised, focused));
}

}  // namespace appweave
