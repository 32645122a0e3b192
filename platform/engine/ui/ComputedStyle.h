#pragma once
// The resolved value of every style property of one element, with typed readers. Lengths stay
// as given (px or %); layout turns them into pixels.

#include <array>
#include <string>
#include <vector>

#include "platform/engine/core/Ref.h"
#include "platform/engine/render/Texture.h"
#include "platform/engine/ui/StyleProperty.h"
#include "platform/engine/ui/StyleSheet.h"

namespace engine {

struct ComputedStyle {
  std::array<StyleData, kStylePropertyCount> values{};
  Ref<Texture> backgroundImage;                  // resolved background image, if any
  std::vector<CustomStyleDeclaration> customs;   // custom properties, sorted by name

  const StyleData& Get(StyleProperty p) const { return values[static_cast<std::size_t>(p)]; }
  template <class E>
  E Enum(StyleProperty p) const { return static_cast<E>(Get(p).enumValue); }
  float Number(StyleProperty p) const { return Get(p).number; }
  Color ColorOf(StyleProperty p) const { return Get(p).color; }

  DisplayStyle display() const { return Enum<DisplayStyle>(StyleProperty::Display); }
  Visibility visibility() const { return Enum<Visibility>(StyleProperty::Visibility); }
  Position position() const { return Enum<Position>(StyleProperty::Position); }
  float fontSize() const { return Get(StyleProperty::FontSize).length.value; }
  Color color() const { return ColorOf(StyleProperty::Color); }
  Color backgroundColor() const { return ColorOf(StyleProperty::BackgroundColor); }
  float opacity() const { return Number(StyleProperty::Opacity); }

  const CustomStyleValue* FindCustom(std::string_view name) const;
};

}  // namespace engine
