#pragma once
// A field edited as text: a text element shows the text being edited (masked for passwords);
// typed characters and editing keys reach it while the field has focus. Commit decides when the
// text becomes the value: TextField on every edit, the number fields on Return or losing focus.

#include <memory>
#include <string>

#include "platform/engine/input/Input.h"
#include "platform/engine/ui/BaseField.h"
#include "platform/engine/ui/TextEditState.h"

namespace engine {

// Shows the field's edit text (masked when asked).
class TextInputElement : public TextElement {
 public:
  std::string_view typeName() const override { return "TextInput"; }
  std::string_view displayText() const override { return shown_; }
  void Show(const std::string& text, bool mask, char32_t maskChar) {
    std::string next;
    if (mask) {
      std::size_t i = 0;
      while (i < text.size()) {
        RichText::NextCodePoint(text, i);
        next.push_back(static_cast<char>(maskChar < 0x80 ? maskChar : '*'));
      }
    } else {
      next = text;
    }
    if (next == shown_) return;
    shown_ = std::move(next);
    MarkLayoutDirty();
    MarkDirtyRepaint();
  }

 private:
  std::string shown_;
};

template <class T>
class TextInputField : public BaseField<T> {
 public:
  TextInputField() {
    auto input = std::make_shared<TextInputElement>();
    input->AddToClassList("text-input");
    input->enableRichText = false;
    input->style().SetNumber(StyleProperty::FlexGrow, 1);
    input->style().SetLength(StyleProperty::MinHeight, Length::Pixels(16));
    input_ = input.get();
    this->HierarchyAdd(std::move(input));
    // The text becomes the value as the focus leaves, before anyone told of the leaving looks
    // at the value: on the way down, ahead of the callbacks at the field and its parents.
    this->template RegisterCallback<FocusOutEvent>([this](FocusOutEvent&) { OnCommit(); }, TrickleDown::TrickleDown);
  }

  TextEditState& edit() { return edit_; }
  const std::string& text() const { return edit_.text; }
  bool isReadOnly = false;
  bool isPasswordField = false;
  char32_t maskChar = '*';
  void SelectAll() { edit_.SelectAll(); }
  void SelectRange(std::size_t from, std::size_t to) { edit_.SelectRange(from, to); }
  TextInputElement& textInput() { return *input_; }

  void ExecuteDefaultAction(EventBase& event) override {
    const auto type = event.eventTypeId();
    if (type == KeyDownEvent::TypeId() && !isReadOnly && this->enabledInHierarchy()) {
      auto& key = static_cast<KeyDownEvent&>(event);
      const bool shift = key.shiftKey || Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
      const bool ctrl = key.ctrlKey || Input::GetKey(KeyCode::LeftControl) || Input::GetKey(KeyCode::RightControl);
      const bool changed = key.character != 0 ? edit_.Type(key.character) : edit_.Key(key.keyCode, shift, ctrl);
      if (changed) {
        Refresh();
        OnEdited();
      }
    } else if (type == NavigationSubmitEvent::TypeId()) {
      OnCommit();
    }
  }

 protected:
  void Refresh() { input_->Show(edit_.text, isPasswordField, maskChar); }
  // The text changed by typing.
  virtual void OnEdited() {}
  // Return, or the focus left the field.
  virtual void OnCommit() {}
  // Shows the value as text (after SetValue / SetValueWithoutNotify).
  void ShowText(std::string text) {
    if (text != edit_.text) edit_.SetText(std::move(text));
    Refresh();
  }

  TextEditState edit_;
  TextInputElement* input_ = nullptr;
};

}  // namespace engine
