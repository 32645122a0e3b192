/*
 * Lets the mouse wheel adjust the number fields that hold focus. Start hooks the fields found
 * under the root at that moment, and their focus and detach callbacks keep focusedFields_ up to
 * date. From that list a watching coroutine sets the cursor, the root's wheel callback decides
 * whether to swallow the event, and Update turns the scroll delta read from the input into nudges.
 * Fields added to the document after Start are not hooked.
 */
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
    // Clamping comes after the snap, so a slider limit that is off the grid can still be reached
    // exactly.
    if (auto* slider = row->Q<engine::Slider>()) value = std::clamp(value, slider->lowValue(), slider->highValue());
  }
  field.SetValue(value);
}

std::size_t WheelValueAdjuster::FocusedCount() const {
  return static_cast<std::size_t>(std::count_if(focusedFields_.begin(), focusedFields_.end(), [](const auto& weak) {
    const auto field = weak.lock();
    return field && field->panel() != nullptr;
  }));
}

void WheelValueAdjuster::Unlist(const engine::FloatField* field) {
  // Removes one entry at most, matching the one entry pushed per focus-in; finding none is normal
  // when a detach follows a focus-out.
  const auto it = std::find_if(focusedFields_.begin(), focusedFields_.end(),
                               [field](const auto& weak) { return weak.lock().get() == field; });
  if (it != focusedFields_.end()) focusedFields_.erase(it);
}

void WheelValueAdjuster::DropDetached() {
  std::erase_if(focusedFields_, [](const auto& weak) {
    const auto field = weak.lock();
    return !field || field->panel() == nullptr;
  });
}

void WheelValueAdjuster::Start() {
  engine::VisualElement& root = UiPanelBase::GetRootElement(*this);
  for (engine::FloatField* field : root.Query<engine::FloatField>()) {
    // A field is listed at every focus-in and unlisted once per focus-out, or when it leaves its
    // panel (which takes its focus without a focus-out). Held weakly: the list never keeps a
    // field alive, and a field that is gone is skipped.
    const std::weak_ptr<engine::FloatField> weak =
        std::static_pointer_cast<engine::FloatField>(field->shared_from_this());
    field->RegisterCallback<engine::FocusInEvent>([this, weak](engine::FocusInEvent&) { focusedFields_.push_back(weak); });
    field->RegisterCallback<engine::FocusOutEvent>([this, field](engine::FocusOutEvent&) { Unlist(field); });
    field->RegisterCallback<engine::DetachFromPanelEvent>([this, field](engine::DetachFromPanelEvent&) { Unlist(field); });
  }
  root.RegisterCallback<engine::WheelEvent>(
      [this](engine::WheelEvent& event) {
        // Trickle-down runs the root's callback before its descendants', so stopping here keeps
        // the event from a scroll view below.
        if (FocusedCount() > 0) event.StopPropagation();
      },
      engine::TrickleDown::TrickleDown);
  StartCoroutine(ValueWatch::Observe([this] { return FocusedCount(); },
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
  DropDetached();
  // Held for the turn: a field's change handler may move the focus or take a field away.
  std::vector<std::shared_ptr<engine::FloatField>> fields;
  for (const auto& weak : focusedFields_) {
    if (auto field = weak.lock()) fields.push_back(std::move(field));
  }
  for (const auto& field : fields) {
    // Checked again because nudging an earlier field may have detached this one.
    if (field->panel() != nullptr) NudgeField(*field, d);
  }
}

}  // namespace appweave::ui
