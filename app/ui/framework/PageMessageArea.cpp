#include "app/ui/framework/PageMessageArea.h"

#include <string>

#include "app/ui/framework/FrameworkElements.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/framework/UiTexts.h"
#include "platform/engine/ui/VisualTreeAsset.h"

namespace appweave::ui {

void PageMessageArea::Start() {
  engine::VisualElement& root = UiPanelBase::GetRootElement(*this);
  if (root.Q(UiTexts::kMessageArea) == nullptr) {
    // Its own container keeps the area's sheets off the page's elements; the layer spans the page
    // so that the area's offsets are the page's, and lets every press through but the area's.
    const std::shared_ptr<engine::VisualElement> layer =
        LoadUiDocument(std::string(UiTexts::kMessageAreaDocument))->Instantiate();
    layer->SetName(kLayerName);
    layer->pickingMode = engine::PickingMode::Ignore;
    auto& style = layer->style();
    style.Set(engine::StyleProperty::Position, engine::StyleData::FromEnum(engine::Position::Absolute));
    for (const auto side : {engine::StyleProperty::Left, engine::StyleProperty::Top, engine::StyleProperty::Right,
                            engine::StyleProperty::Bottom}) {
      style.SetLength(side, engine::Length::Pixels(0.0f));
    }
    root.Add(layer);
  }
  queue_ = std::make_unique<MessageQueue>(*this);
}

}  // namespace appweave::ui
