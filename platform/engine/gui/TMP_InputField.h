#pragma once
// A canvas UI single-line text input field. Setting text to a different value notifies
// onValueChanged; EndEdit (what the field does when the user confirms or leaves it) notifies
// onEndEdit with the text. ActivateInputField gives it keyboard focus. Main thread only.

#include <string>
#include <utility>

#include "platform/engine/gui/Selectable.h"
#include "platform/engine/gui/UiEvent.h"

namespace engine {

class TMP_InputField : public Selectable {
 public:
  TMP_InputField() = default;
  TMP_InputField(const TMP_InputField& other) = default;

  const std::string& text() const { return text_; }
  void SetText(std::string value) {
    if (value == text_) return;
    text_ = std::move(value);
    onValueChanged_.Invoke(text_);
  }
  void SetTextWithoutNotify(std::string value) { text_ = std::move(value); }

  void ActivateInputField() { focused_ = true; }
  void DeactivateInputField() { focused_ = false; }
  bool isFocused() const { return focused_; }

  // The user finished editing: focus leaves and onEndEdit receives the text.
  void EndEdit() {
    focused_ = false;
    const std::string copy = text_;
    onEndEdit_.Invoke(copy);
  }

  UiEvent<const std::string&>& onValueChanged() { return onValueChanged_; }
  UiEvent<const std::string&>& onEndEdit() { return onEndEdit_; }

 private:
  std::string text_;
  bool focused_ = false;
  UiEvent<const std::string&> onValueChanged_;
  UiEvent<const std::string&> onEndEdit_;
};

}  // namespace engine
