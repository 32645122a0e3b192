/*
 * Mirrors a number between a slider and a text field through one listener on each. Both handlers
 * share the updating_ flag: whichever runs first sets it, and the event its own write raises on
 * the other side returns early. Attach and Detach are paired through attached_.
 */
#include "app/viewport/widgets/SliderNumberField.h"

#include <cmath>

#include "app/viewport/ViewportHelperValues.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/core/ObjectRemap.h"
#include "platform/engine/math/Mathf.h"
#include "platform/engine/math/NumberText.h"

namespace appweave {

namespace values = ViewportHelperValues;

namespace {

// Sets the guard for one write and clears it again, also when the write throws.
class UpdatingScope {
 public:
  // The destructor clears the flag rather than restoring it, so scopes must not nest; both
  // handlers test the flag before opening one.
  explicit UpdatingScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~UpdatingScope() { flag_ = false; }
  UpdatingScope(const UpdatingScope&) = delete;
  UpdatingScope& operator=(const UpdatingScope&) = delete;

 private:
  bool& flag_;
};

std::string DefaultText(float value) { return engine::FormatFloat(value, values::kDefaultNumberFormat); }

}  // namespace

// The guard, attached_ and both listener ids keep their defaults, so a copy can't remove the
// original's listeners.
SliderNumberField::SliderNumberField(const SliderNumberField& other)
    : engine::MonoBehaviour(other), slider(other.slider), field(other.field) {}

void SliderNumberField::Validate() {
  if (slider && field) return;
  engine::Debug::LogError(std::string(values::kNumberFieldMissingLead) + name() +
                          std::string(values::kNumberFieldMissingTail));
  SetEnabled(false);
}

void SliderNumberField::Attach() {
  // The text is written before the listeners exist, in the shortest form rather than the default
  // format.
  field->SetText(engine::FormatFloat(slider->value()));
  sliderListener_ = slider->onValueChanged().AddListener([this](float value) { OnSliderChanged(value); });
  fieldListener_ = field->onEndEdit().AddListener([this](const std::string& text) { OnFieldEndEdit(text); });
  attached_ = true;
}

void SliderNumberField::Detach() {
  // A component that Validate switched off never attached, so its ids are still 0 and there is
  // nothing to remove.
  if (!attached_) return;
  attached_ = false;
  // A slider or field destroyed first has taken its listeners with it.
  if (slider) slider->onValueChanged().RemoveListener(sliderListener_);
  if (field) field->onEndEdit().RemoveListener(fieldListener_);
}

void SliderNumberField::SetValue(float value, std::optional<std::string_view> format) {
  // The slider goes first because its change event rewrites the text in the default format; the
  // write below must come last for format to win.
  slider->SetValue(value);
  field->SetText(engine::FormatFloat(value, format.value_or(values::kDefaultNumberFormat)));
}

void SliderNumberField::OnSliderChanged(float value) {
  if (updating_) return;
  const UpdatingScope scope(updating_);
  field->SetText(DefaultText(value));
}

void SliderNumberField::OnFieldEndEdit(const std::string& text) {
  if (updating_) return;
  const UpdatingScope scope(updating_);
  float parsed = 0.0f;
  std::string newText;
  // NaN parses but is no number to hold: the slider would take it and never compare equal again.
  if (engine::ParseFloat(text, parsed) && !std::isnan(parsed)) {
    // With a range of 0 to 10, typing "12" stores and shows 10.
    const float v = engine::Mathf::Clamp(parsed, slider->minValue(), slider->maxValue());
    // OnSliderChanged returns early here because updating_ is set, so the text is written once, at
    // the end.
    slider->SetValue(v);
    newText = DefaultText(v);
  } else {
    newText = DefaultText(slider->value());
  }
  field->SetText(newText);
}

void SliderNumberField::RemapReferences(const engine::ObjectRemap& remap) {
  slider = remap(slider);
  field = remap(field);
}

}  // namespace appweave
