#pragma once
// FloatField and IntegerField: numbers edited as text, committed on Return or when the focus
// leaves (text that is not a finite number in the invariant form reverts to the value), and
// Vector3Field, three float fields for x, y and z.

#include <memory>
#include <string>

#include "platform/engine/math/Vector3.h"
#include "platform/engine/ui/TextInputField.h"

namespace engine {

namespace internal {
bool ParseFloatText(const std::string& text, float& value);
bool ParseIntText(const std::string& text, int& value);
std::string FormatFloat(float value);
}  // namespace internal

class FloatField : public TextInputField<float> {
 public:
  FloatField() { ShowText("0"); }
  explicit FloatField(std::string label) : FloatField() { SetLabel(std::move(label)); }
  std::string_view typeName() const override { return "FloatField"; }

 protected:
  float Coerce(float v) const override { return std::isfinite(v) ? v : value(); }
  void OnCommit() override {
    float v = 0;
    if (internal::ParseFloatText(edit_.text, v)) SetValue(v);
    ShowText(internal::FormatFloat(value()));
  }
  void OnValueChanged() override {
    ShowText(internal::FormatFloat(value()));
    BaseField<float>::OnValueChanged();
  }
};

class IntegerField : public TextInputField<int> {
 public:
  IntegerField() { ShowText("0"); }
  explicit IntegerField(std::string label) : IntegerField() { SetLabel(std::move(label)); }
  std::string_view typeName() const override { return "IntegerField"; }

 protected:
  void OnCommit() override {
    int v = 0;
    if (internal::ParseIntText(edit_.text, v)) SetValue(v);
    ShowText(std::to_string(value()));
  }
  void OnValueChanged() override {
    ShowText(std::to_string(value()));
    BaseField<int>::OnValueChanged();
  }
};

class Vector3Field : public BaseField<Vector3> {
 public:
  Vector3Field();
  std::string_view typeName() const override { return "Vector3Field"; }
  FloatField& component(int axis) { return *fields_[axis]; }

 protected:
  void OnValueChanged() override;

 private:
  FloatField* fields_[3] = {nullptr, nullptr, nullptr};
};

}  // namespace engine
