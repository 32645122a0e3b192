// `SliderNumberField`: keeps a canvas slider and a text input field showing the same number. A
// slider change rewrites the field's text; finishing an edit in the field sets the slider (clamped
// to its range) and rewrites the text in the default number format
// (ViewportHelperValues::kDefaultNumberFormat). A guard flag stops the two directions from feeding
// each other. Numbers are read and written with '.' as the decimal point.
//
// Lifecycle: Awake checks both references (a missing one is logged and switches the component
// off, so it never attaches); OnEnable attaches (the field shows the slider's value in the
// shortest text that reads back to it, then both listeners are added); OnDisable removes them.
// Main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/gui/Slider.h"
#include "platform/engine/gui/TMP_InputField.h"
#include "platform/engine/gui/UiEvent.h"

namespace appweave {

class SliderNumberField : public engine::MonoBehaviour {
 public:
  SliderNumberField() = default;
  // A copy takes the two references only; it attaches its own listeners when it wakes.
  SliderNumberField(const SliderNumberField& other);

  engine::Ref<engine::canvas::Slider> slider;  // required
  engine::Ref<engine::TMP_InputField> field;   // required

  // The slider's value-changed event, for listeners that want the value.
  engine::UiEvent<float>& ValueChanged() { return slider->onValueChanged(); }
  // True while the field has keyboard focus.
  bool IsEditing() const { return field->isFocused(); }
  float Value() const { return slider->value(); }
  // Sets the slider (which keeps itself within its range and rewrites the field through its
  // change event), then writes value as passed, in format or the default format, to the field.
  void SetValue(float value, std::optional<std::string_view> format = std::nullopt);

  // The slider moved: the field shows value in the default format (unless the field is the one
  // writing the slider).
  void OnSliderChanged(float value);
  // An edit finished: a number (not NaN) sets the slider, clamped into its range; anything else
  // puts the slider's value back. Either way the field then shows the slider's value in the
  // default format.
  void OnFieldEndEdit(const std::string& text);

  void RemapReferences(const engine::ObjectRemap& remap) override;

 protected:
  void Awake() override { Validate(); }
  void OnEnable() override { Attach(); }
  void OnDisable() override { Detach(); }

 private:
  void Validate();
  void Attach();
  void Detach();

  bool updating_ = false;
  bool attached_ = false;
  engine::UiEvent<float>::ListenerId sliderListener_ = 0;
  engine::UiEvent<const std::string&>::ListenerId fieldListener_ = 0;
};

}  // namespace appweave
