#include "app/ui/pages/WheelValueAdjuster.h"

#include <algorithm>
#include <cmath>

#include "app/foundation/ValueWatch.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/pages/PageTexts.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/ui/Cursor.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/UiEvents.h"

namespace appweave::ui {

float WheelValueAdjuster::Nudge(float value, float delta) {
  return std::nearbyint((value + delta * 0.1f) * 10.0f) * 0.1f;
}

void WheelValueAdjuster::NudgeField(engine::FloatField& field, float delta) {
  float value = Nudge(field.value(), delta);
  engine::VisualElement* row = field.parent();
  if (row != nullptr && (row->name() == PageTexts::kSliderRow || row->ClassListContains(PageTexts::kSliderRow))) {
    if (auto* slider = row->Q<engine::Slider>()) value = std::clamp(value, slider->lowValue(), slider->highValue());
  }
  field.SetValue(value);
}

void WheelValueAdjuster::Start() {
  engine::VisualElement& root = UiPanelBase::GetRootElement(*this);
  for (engine::FloatField* field : root.Query<engine::FloatField>()) {
    // A field is listed at every focus-in and unlisted once per focus-out.
    field->RegisterCallback<engine::FocusInEvent>([this, field](engine::FocusInEvent&) { focusedFields_.push_back(field); });
    field->RegisterCallback<engine::FocusOutEvent>([this, field](engine::FocusOutEvent&) {
      const auto it = std::find(focusedFields_.begin(), focusedFields_.end(), field);
      if (it != focusedFields_.end()) focusedFields_.erase(it);
    });
  }
  root.RegisterCallback<engine::WheelEvent>(
      [this](engine::WheelEvent& event) {
        if (!focusedFields_.empty()) event.StopPropagation();
      },
      engine::TrickleDown::TrickleDown);
  StartCoroutine(ValueWatch::Observe([this] { return focusedFields_.size(); },
                                     [this](const std::size_t& count) { ApplyCursor(count); }));
}

void WheelValueAdjuster::ApplyCursor(std::size_t count) {
  if (count > 0) {
    engine::Cursor::SetCursor(cursorTexture, cursorHotspot, engine::CursorMode::Auto);
  } else {
    engine::Cursor::SetCursor(engine::Ref<engine::Texture2D>(), engine::Vector2(0, 0), engine::CursorMode::Auto);
  }
}

void WheelValueAdjuster::Update() {
  const float d = engine::Input::mouseScrollDelta().y;
  if (d == 0.0f) return;
  // Copied: a field's change handler may move the focus.
  const std::vector<engine::FloatField*> fields = focusedFields_;
  for (engine::FloatField* field : fields) NudgeField(*field, d);
}

}  // namespace appweave::ui
