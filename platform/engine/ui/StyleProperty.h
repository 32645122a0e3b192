#pragma once
// The style properties elements understand, with their sheet names, value kinds, whether they
// inherit (the text properties) and their initial values.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/engine/ui/StyleTypes.h"

namespace engine {

enum class StyleProperty : std::uint8_t {
  Display, Visibility, Position, Left, Top, Right, Bottom, Width, Height, MinWidth, MinHeight,
  MaxWidth, MaxHeight, FlexDirection, FlexWrap, FlexGrow, FlexShrink, FlexBasis, JustifyContent,
  AlignItems, AlignSelf, AlignContent, MarginLeft, MarginTop, MarginRight, MarginBottom, PaddingLeft,
  PaddingTop, PaddingRight, PaddingBottom, BorderLeftWidth, BorderTopWidth, BorderRightWidth, BorderBottomWidth,
  BorderTopLeftRadius, BorderTopRightRadius, BorderBottomRightRadius, BorderBottomLeftRadius,
  BorderColor, BackgroundColor, BackgroundImage, BackgroundImageTintColor, Color, FontSize,
  FontStyle, TextAlign, WhiteSpace, OverflowWrap, Opacity, Overflow, Translate, Scale, Rotate, TransformOrigin,
  Count
};
inline constexpr std::size_t kStylePropertyCount = static_cast<std::size_t>(StyleProperty::Count);

struct StylePropertyInfo {
  std::string_view name;          // the sheet name ("flex-grow")
  StyleData::Kind kind;           // the value kind sheets give
  bool inherited;                 // text properties inherit from the parent
  std::span<const std::string_view> enumNames;  // Enum kind: names in enum order
  StyleData initial;              // the value when no source sets one
};

const StylePropertyInfo& GetStylePropertyInfo(StyleProperty property);
// The property of a sheet name; false when the name is unknown.
bool FindStyleProperty(std::string_view name, StyleProperty& property);

}  // namespace engine
