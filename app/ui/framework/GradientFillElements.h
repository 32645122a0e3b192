// Two elements whose surfaces plain style sheets cannot draw: GradientMeshElement fills its box
// inside the borders (arc-cornered by the top-left border radius) with a three-colour diagonal
// gradient; GradientRangeElement is a button drawn the same way with a four-colour diagonal
// gradient and a vertical highlight over its top, with a caption inside. Every colour and the
// highlight's strength are custom style properties, each colour's alpha included; without them
// nothing visible is drawn.
#pragma once

#include <array>

#include "platform/engine/math/Gradient.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/MeshGenerationContext.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave {

class GradientMeshElement : public engine::VisualElement {
 public:
  GradientMeshElement();
  std::string_view typeName() const override { return "GradientMeshElement"; }
  const engine::Gradient& gradient() const { return gradient_; }

 private:
  void OnStyleResolved();

  engine::Gradient gradient_;
  std::array<engine::GradientAlphaKey, 3> alphaKeys_{};
};

class GradientRangeElement : public engine::Button {
 public:
  GradientRangeElement();
  std::string_view typeName() const override { return "GradientRangeElement"; }
  const engine::Gradient& fillGradientMain() const { return fillGradientMain_; }
  const engine::Gradient& fillGradientHighlight() const { return fillGradientHighlight_; }

 private:
  void OnStyleResolved();
  void Draw(engine::MeshGenerationContext& context);

  engine::Gradient fillGradientMain_;
  engine::Gradient fillGradientHighlight_;
  std::array<engine::GradientAlphaKey, 4> mainAlphaKeys_{};
};

}  // namespace appweave
