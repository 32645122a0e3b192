// `TransformMarker`: the small marker object a transform marker overlay puts on each tracked
// transform. Its material colour shows its state, first match winning: focused (red), emphasised
// (highlighted or styled: the style colour the overlay writes), selected (yellow), otherwise its
// base colour (one of two tint colours when tinted). Main thread only.
#pragma once

#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/ObjectRemap.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/render/Renderer.h"

namespace appweave {

class TransformMarker : public engine::MonoBehaviour {
 public:
  TransformMarker() = default;
  TransformMarker(const TransformMarker& other) = default;

  engine::Ref<engine::Renderer> markerRenderer;  // whose own material gets the colour
  engine::Color baseColour{1.0f, 1.0f, 1.0f, 1.0f};
  engine::Color tintColourA{1.0f, 1.0f, 1.0f, 1.0f};  // base when tinted with the variant
  engine::Color tintColourB{1.0f, 1.0f, 1.0f, 1.0f};  // base when tinted without it
  engine::Color selectedColour{1.0f, 0.921569f, 0.0156863f, 1.0f};
  engine::Color focusColour{1.0f, 0.0f, 0.0f, 1.0f};
  engine::Color styleColour{0.5f, 0.5f, 0.5f, 1.0f};  // rewritten by the overlay
  engine::Ref<engine::Transform> tracked;            // the transform the marker follows
  bool selected = false;                             // set by the last SetState
  bool tinted = false;
  bool tintVariant = false;

  // Stores selected, then sets the colour of the rule on the marker renderer's own material.
  void SetState(bool isSelected, bool emphasised, bool focused);
  // Stores both flags; the colour changes at the next SetState.
  void SetTint(bool isTinted, bool variant) {
    tinted = isTinted;
    tintVariant = variant;
  }
  // The colour of the rule for the given state.
  engine::Color ColourFor(bool isSelected, bool emphasised, bool focused) const;

  // A copied marker colours its own copied renderer.
  void RemapReferences(const engine::ObjectRemap& remap) override { markerRenderer = remap(markerRenderer); }
};

}  // namespace appweave
