/*
 * Converts between numbers and text independently of the locale, and joins three float fields into
 * one vector field. A component's edit goes up through its callback to SetValue; a changed vector
 * comes back down through OnValueChanged, which writes the components without notifying so the two
 * directions do not loop.
 */
#include "platform/engine/ui/NumberFields.h"

#include <charconv>
#include <cmath>


namespace engine {

namespace internal {

bool ParseFloatText(const std::string& text, float& value) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin < end && *begin == ' ') ++begin;
  // std::from_chars does not accept a leading plus, so it is skipped here.
  if (begin < end && *begin == '+') ++begin;
  float v = 0;
  const auto r = std::from_chars(begin, end, v);
  // The whole text must be consumed: "1.5x" fails, and value is left untouched.
  if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v)) return false;
  value = v;
  return true;
}

bool ParseIntText(const std::string& text, int& value) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (begin < end && *begin == '+') ++begin;
  int v = 0;
  const auto r = std::from_chars(begin, end, v);
  if (r.ec != std::errc() || r.ptr != end) return false;
  value = v;
  return true;
}

std::string FormatFloat(float value) {
  char buffer[32];
  // Writes the shortest text that parses back to the same float, so committing unedited text does
  // not alter the value.
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, r.ptr);
}

}  // namespace internal

Vector3Field::Vector3Field() {
  const char* names[3] = {"X", "Y", "Z"};
  for (int axis = 0; axis < 3; ++axis) {
    auto field = std::make_shared<FloatField>(names[axis]);
    field->style().SetNumber(StyleProperty::FlexGrow, 1);
    fields_[axis] = field.get();
    field->RegisterValueChangedCallback([this, axis](ChangeEvent<float>& e) {
      e.StopPropagation();  // the vector field reports one change of its own
      Vector3 v = value();
      (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = e.newValue;
      SetValue(v);
    });
    HierarchyAdd(std::move(field));
  }
}

void Vector3Field::OnValueChanged() {
  const Vector3 v = value();
  fields_[0]->SetValueWithoutNotify(v.x);
  fields_[1]->SetValueWithoutNotify(v.y);
  fields_[2]->SetValueWithoutNotify(v.z);
  BaseField<Vector3>::OnValueChanged();
}

}  // namespace engine
