/*
 * Holds the value and the label child that concrete fields build on. Both setters pass their input
 * through Coerce, store the result and call OnValueChanged, so a subclass adjusts input in the
 * first hook and refreshes its display in the second. SetValue sends its event last, when value()
 * already returns the new value.
 */
#pragma once
// A field with a label and a value of T. Setting value notifies value-changed callbacks with a
// ChangeEvent<T> (only when it changes); SetValueWithoutNotify does not.

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/UiEvents.h"

namespace engine {

template <class T>
class BaseField : public VisualElement {
 public:
  BaseField() {
    auto label = std::make_shared<Label>();
    label->AddToClassList("field__label");
    label->style().SetDisplay(DisplayStyle::None);
    // Read before the shared pointer is handed over; label_ does not own the label.
    label_ = label.get();
    HierarchyAdd(std::move(label));
    style().Set(StyleProperty::FlexDirection, StyleData::FromEnum(FlexDirection::Row));
    focusable = true;
  }

  const T& value() const { return value_; }
  void SetValue(T v) {
    v = Coerce(std::move(v));
    // Compared after Coerce, so input that coerces back to the current value has no effect.
    if (v == value_) return;
    T old = value_;
    value_ = std::move(v);
    OnValueChanged();
    auto event = ChangeEvent<T>::GetPooled();
    event->previousValue = std::move(old);
    event->newValue = value_;
    SendEvent(*event);
  }
  void SetValueWithoutNotify(T v) {
    value_ = Coerce(std::move(v));
    // Runs even for an equal value, unlike in SetValue.
    OnValueChanged();
  }
  CallbackId RegisterValueChangedCallback(std::function<void(ChangeEvent<T>&)> callback) {
    return RegisterCallback<ChangeEvent<T>>(std::move(callback));
  }

  const std::string& label() const { return label_->text(); }
  void SetLabel(std::string text) {
    // Must come before the move below, which leaves the contents of text unspecified.
    label_->style().SetDisplay(text.empty() ? DisplayStyle::None : DisplayStyle::Flex);
    label_->SetText(std::move(text));
  }
  Label& labelElement() { return *label_; }

 protected:
  virtual T Coerce(T v) const { return v; }
  virtual void OnValueChanged() { MarkDirtyRepaint(); }

 private:
  T value_{};
  Label* label_ = nullptr;
};

}  // namespace engine
