#include "app/ui/framework/FrameworkElements.h"

#include <memory>

#include "app/ui/framework/GradientFillElements.h"
#include "app/ui/framework/GradientStripElement.h"
#include "app/ui/framework/ProgressPulseElement.h"
#include "app/ui/framework/UiTexts.h"
#include "platform/engine/ui/UiElementFactory.h"

namespace appweave {

void RegisterFrameworkElements() {
  using engine::UiAttributes;
  using engine::UiElementFactory;
  // Indicators
  UiElementFactory::Register("GradientStripElement", [](const UiAttributes& a) {
    auto e = std::make_shared<GradientStripElement>();
    if (a.Has(UiTexts::kStripAnimatingAttribute)) e->SetAnimating(a.GetBool(UiTexts::kStripAnimatingAttribute, false));
    return e;
  });
  UiElementFactory::Register("GradientStripField", [](const UiAttributes& a) {
    auto e = std::make_shared<GradientStripField>();
    if (a.Has(UiTexts::kStripAnimatingAttribute)) e->SetAnimating(a.GetBool(UiTexts::kStripAnimatingAttribute, false));
    return e;
  });
  UiElementFactory::Register<GradientMeshElement>("GradientMeshElement");
  UiElementFactory::Register<GradientRangeElement>("GradientRangeElement");
  UiElementFactory::Register("ProgressPulseElement", [](const UiAttributes& a) {
    auto e = std::make_shared<ProgressPulseElement>();
    if (a.Has(UiTexts::kPulseProgressAttribute)) e->SetProgress(a.GetFloat(UiTexts::kPulseProgressAttribute, 0.0f));
    if (a.Has(UiTexts::kPulseBusyAttribute)) e->SetBusy(a.GetBool(UiTexts::kPulseBusyAttribute, false));
    return e;
  });
}

}  // namespace appweave
