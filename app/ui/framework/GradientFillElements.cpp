/*
 * Paints gradient surfaces by hand for a plain box and a button, with colours taken from custom
 * style properties. Work happens in two separate steps. The style-resolved event reads the
 * properties, rebuilds the gradients held as members and marks the element dirty; the repaint
 * callback then traces the box and fills it from those gradients without reading any style. Each
 * constructor also runs the style step once, so the gradients have keys before the first event
 * arrives.
 */
#include "app/ui/framework/GradientFillElements.h"

#include <array>
#include <memory>
#include <span>
#include <string>

#include "app/ui/framework/ArcCorneredRect.h"
#include "app/ui/framework/CustomStyleReads.h"
#include "app/ui/framework/UiTexts.h"
#include "platform/engine/ui/MeshGenerationContext.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/UiEvents.h"

namespace appweave {

namespace {

// A gradient's colour keys carry no opacity of their own: the colours' alphas become alpha keys
// at the same times, so a colour the style leaves out (transparent black) draws nothing.
template <std::size_t N>
std::span<const engine::GradientAlphaKey> AlphasOf(const std::array<engine::GradientColorKey, N>& colors,
                                                   std::array<engine::GradientAlphaKey, N>& out) {
  // The result is a view of out, not a copy, so out has to outlive its use; the callers pass a
  // member array.
  for (std::size_t i = 0; i < N; ++i) out[i] = engine::GradientAlphaKey{colors[i].color.a, colors[i].time};
  return out;
}

// Fills the element's arc-cornered box with gradient along the line from (BL) to (TR).
void FillDiagonal(engine::Painter2D& painter, const ArcCorneredRect& shape, const engine::Gradient& gradient) {
  // With y growing downwards, the bottom-left corner is (x, y + height). The painter gets only a
  // pointer to the gradient, which is why callers pass a member and not a local.
  const engine::Rect& r = shape.inner;
  painter.fillGradient = &gradient;
  painter.fillGradientStart = engine::Vector2(r.x, r.y + r.height);
  painter.fillGradientEnd = engine::Vector2(r.x + r.width, r.y);
  shape.Trace(painter);
  painter.Fill();
}

}  // namespace

GradientMeshElement::GradientMeshElement() {
  // The mesh is decoration: pointer events go past it to whatever lies beneath.
  pickingMode = engine::PickingMode::Ignore;
  AddToClassList(UiTexts::kGradientMeshClass);
  RegisterCallback<engine::CustomStyleResolvedEvent>([this](engine::CustomStyleResolvedEvent&) { OnStyleResolved(); });
  generateVisualContent = [this](engine::MeshGenerationContext& context) {
    const ArcCorneredRect shape = ArcCorneredRect::Of(*this);
    // A box with no area has nothing to trace, as before the first layout.
    if (shape.empty()) return;
    FillDiagonal(context.painter2D(), shape, gradient_);
  };
  OnStyleResolved();  // no colours yet: transparent until a sheet gives them
}

void GradientMeshElement::OnStyleResolved() {
  const std::array<engine::GradientColorKey, 3> keys = {
      engine::GradientColorKey{ReadCustomColor(*this, UiTexts::kMeshColorProperties[0]), 0.0f},
      engine::GradientColorKey{ReadCustomColor(*this, UiTexts::kMeshColorProperties[1]), 0.5f},
      engine::GradientColorKey{ReadCustomColor(*this, UiTexts::kMeshColorProperties[2]), 1.0f}};
  gradient_.AssignKeys(keys, AlphasOf(keys, alphaKeys_));
  MarkDirtyRepaint();
}

GradientRangeElement::GradientRangeElement() {
  AddToClassList(UiTexts::kGradientRangeClass);
  auto caption = std::make_shared<engine::Label>(std::string(UiTexts::kGradientRangeCaptionText));
  // The caption covers part of the button; ignoring it in picking lets the button itself receive
  // the pointer.
  caption->pickingMode = engine::PickingMode::Ignore;
  caption->AddToClassList(UiTexts::kGradientRangeCaptionClass);
  Add(std::move(caption));
  RegisterCallback<engine::CustomStyleResolvedEvent>([this](engine::CustomStyleResolvedEvent&) { OnStyleResolved(); });
  generateVisualContent = [this](engine::MeshGenerationContext& context) { Draw(context); };
  OnStyleResolved();  // no colours yet: transparent until a sheet gives them
}

void GradientRangeElement::OnStyleResolved() {
  const engine::Color r0 = ReadCustomColor(*this, UiTexts::kRangeColorProperties[0]);
  const engine::Color r1 = ReadCustomColor(*this, UiTexts::kRangeColorProperties[1]);
  const engine::Color r2 = ReadCustomColor(*this, UiTexts::kRangeColorProperties[2]);
  const engine::Color r3 = ReadCustomColor(*this, UiTexts::kRangeHighlightColorProperty);
  const float r4 = ReadCustomFloat(*this, UiTexts::kRangeHighlightOpacityProperty);
  // Three style colours become four keys: the one at 0.35 is mixed from the first two, which
  // shapes the ramp between them. The times must stay ascending.
  const std::array<engine::GradientColorKey, 4> main = {
      engine::GradientColorKey{r0, 0.0f}, engine::GradientColorKey{MixColor(r0, r1, 0.6f), 0.35f},
      engine::GradientColorKey{r1, 0.65f}, engine::GradientColorKey{r2, 1.0f}};
  fillGradientMain_.AssignKeys(main, AlphasOf(main, mainAlphaKeys_));
  // Both keys hold the same colour, so only the opacity varies down the box. The opacity comes
  // from r4 through the alpha keys below, not from r3's own alpha.
  const std::array<engine::GradientColorKey, 2> highlight = {engine::GradientColorKey{r3, 0.0f},
                                                             engine::GradientColorKey{r3, 1.0f}};
  // The fade drops steeply first, then slowly. With r4 = 0.5 the highlight's alpha is 0.5 at the
  // top edge, 0.14 a quarter of the way down and 0 from 65% down to the bottom.
  const std::array<engine::GradientAlphaKey, 4> fadeOut = {
      engine::GradientAlphaKey{r4, 0.0f}, engine::GradientAlphaKey{0.28f * r4, 0.25f},
      engine::GradientAlphaKey{0.0f, 0.65f}, engine::GradientAlphaKey{0.0f, 1.0f}};
  fillGradientHighlight_.AssignKeys(highlight, fadeOut);
  MarkDirtyRepaint();
}

void GradientRangeElement::Draw(engine::MeshGenerationContext& context) {
  const ArcCorneredRect shape = ArcCorneredRect::Of(*this);
  if (shape.empty()) return;
  engine::Painter2D& painter = context.painter2D();
  // The order matters: this lays the base colours and leaves its path in the painter, and the
  // highlight is then blended over them. Tracing another shape in between would change what the
  // second fill covers.
  FillDiagonal(painter, shape, fillGradientMain_);
  // The highlight fills the same path again, top to bottom.
  const engine::Rect& r = shape.inner;
  painter.fillGradient = &fillGradientHighlight_;
  painter.fillGradientStart = engine::Vector2(r.x + r.width / 2, r.y);
  painter.fillGradientEnd = engine::Vector2(r.x + r.width / 2, r.y + r.height);
  painter.Fill();
}

}  // namespace appweave
