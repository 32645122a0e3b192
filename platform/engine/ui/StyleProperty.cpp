/*
 * Describes each style property in one table: its sheet name, value kind, inheritance, allowed
 * words and initial value. The table is built on first use and read in two ways: by enum value as
 * an index, and by sheet name through a search whose row number is cast back to the enum. Both
 * rely on the rows standing in the order of StyleProperty, and nothing checks that order.
 */
#include "platform/engine/ui/StyleProperty.h"

#include <array>

namespace engine {

namespace {

using K = StyleData::Kind;

// A word's position in its list is its enum value, so "none" is 1 here. Reordering or inserting
// words changes what the numbers mean and must go along with the enum.
constexpr std::string_view kDisplay[] = {"flex", "none"};
constexpr std::string_view kVisibility[] = {"visible", "hidden"};
constexpr std::string_view kPosition[] = {"relative", "absolute"};
// Column stands first and is the initial value, whereas CSS starts with row.
constexpr std::string_view kDirection[] = {"column", "column-reverse", "row", "row-reverse"};
constexpr std::string_view kWrap[] = {"nowrap", "wrap", "wrap-reverse"};
constexpr std::string_view kJustify[] = {"flex-start", "center", "flex-end", "space-between", "space-around", "space-evenly"};
// Shared by align-items and align-self. The latter starts at 0, "auto"; the former starts at
// Stretch.
constexpr std::string_view kAlign[] = {"auto", "flex-start", "center", "flex-end", "stretch"};
// Not interchangeable with kAlign: without "auto" the numbers shift, so "stretch" is 3 here and 4
// there.
constexpr std::string_view kAlignContent[] = {"flex-start", "center", "flex-end", "stretch", "space-between", "space-around"};
constexpr std::string_view kOverflow[] = {"visible", "hidden"};
constexpr std::string_view kFontStyle[] = {"normal", "bold", "italic", "bold-and-italic"};
constexpr std::string_view kWhiteSpace[] = {"normal", "nowrap"};
constexpr std::string_view kOverflowWrap[] = {"normal", "anywhere"};
// A three by three grid read row by row, so the value is row × 3 + column: "middle-right" is 1 × 3
// + 2 = 5.
constexpr std::string_view kTextAlign[] = {"upper-left", "upper-center", "upper-right",
                                           "middle-left", "middle-center", "middle-right",
                                           "lower-left", "lower-center", "lower-right"};

StyleData Px(float v) { return StyleData::FromLength(Length::Pixels(v)); }
StyleData Auto() { return StyleData::FromKeyword(StyleKeyword::Auto); }
StyleData None() { return StyleData::FromKeyword(StyleKeyword::None); }
StyleData Num(float v) { return StyleData::FromNumber(v); }
// Takes a plain int, so a row can give a position in its word list whatever the enum's type.
StyleData En(int v) {
  StyleData d;
  d.kind = K::Enum;
  d.enumValue = v;
  return d;
}
StyleData Col(Color c) { return StyleData::FromColor(c); }

std::array<StylePropertyInfo, kStylePropertyCount> BuildTable() {
  const Color clear(0, 0, 0, 0);
  const Color black(0, 0, 0, 1);
  const Color white(1, 1, 1, 1);
  // Just the kind is set; the other fields keep the defaults of StyleData.
  StyleData image;
  image.kind = K::Image;
  StyleData translate = StyleData::FromPair(Length::Pixels(0), Length::Pixels(0));
  // Row i describes the StyleProperty of value i, with the columns in the order of
  // StylePropertyInfo's fields. A new property needs its enum entry and its row at the same
  // position: a surplus row fails to compile, but a forgotten one leaves an empty row at the end
  // and shifts those after the gap, and two swapped rows compile as well. Besides the text
  // properties, visibility is inherited too.
  return {{
      {"display", K::Enum, false, kDisplay, En(0)},
      {"visibility", K::Enum, true, kVisibility, En(0)},
      {"position", K::Enum, false, kPosition, En(0)},
      {"left", K::Length, false, {}, Auto()},
      {"top", K::Length, false, {}, Auto()},
      {"right", K::Length, false, {}, Auto()},
      {"bottom", K::Length, false, {}, Auto()},
      {"width", K::Length, false, {}, Auto()},
      {"height", K::Length, false, {}, Auto()},
      {"min-width", K::Length, false, {}, Auto()},
      {"min-height", K::Length, false, {}, Auto()},
      {"max-width", K::Length, false, {}, None()},
      {"max-height", K::Length, false, {}, None()},
      {"flex-direction", K::Enum, false, kDirection, En(0)},
      {"flex-wrap", K::Enum, false, kWrap, En(0)},
      {"flex-grow", K::Number, false, {}, Num(0)},
      {"flex-shrink", K::Number, false, {}, Num(1)},
      {"flex-basis", K::Length, false, {}, Auto()},
      {"justify-content", K::Enum, false, kJustify, En(0)},
      {"align-items", K::Enum, false, kAlign, En(static_cast<int>(Align::Stretch))},
      {"align-self", K::Enum, false, kAlign, En(0)},
      {"align-content", K::Enum, false, kAlignContent, En(0)},
      {"margin-left", K::Length, false, {}, Px(0)},
      {"margin-top", K::Length, false, {}, Px(0)},
      {"margin-right", K::Length, false, {}, Px(0)},
      {"margin-bottom", K::Length, false, {}, Px(0)},
      {"padding-left", K::Length, false, {}, Px(0)},
      {"padding-top", K::Length, false, {}, Px(0)},
      {"padding-right", K::Length, false, {}, Px(0)},
      {"padding-bottom", K::Length, false, {}, Px(0)},
      {"border-left-width", K::Number, false, {}, Num(0)},
      {"border-top-width", K::Number, false, {}, Num(0)},
      {"border-right-width", K::Number, false, {}, Num(0)},
      {"border-bottom-width", K::Number, false, {}, Num(0)},
      {"border-top-left-radius", K::Length, false, {}, Px(0)},
      {"border-top-right-radius", K::Length, false, {}, Px(0)},
      {"border-bottom-right-radius", K::Length, false, {}, Px(0)},
      {"border-bottom-left-radius", K::Length, false, {}, Px(0)},
      {"border-color", K::Color, false, {}, Col(black)},
      {"background-color", K::Color, false, {}, Col(clear)},
      {"background-image", K::Image, false, {}, image},
      {"background-image-tint-color", K::Color, false, {}, Col(white)},
      {"color", K::Color, true, {}, Col(black)},
      {"font-size", K::Length, true, {}, Px(12)},
      {"font-style", K::Enum, true, kFontStyle, En(0)},
      {"text-align", K::Enum, true, kTextAlign, En(0)},
      {"white-space", K::Enum, true, kWhiteSpace, En(0)},
      {"overflow-wrap", K::Enum, true, kOverflowWrap, En(0)},
      {"opacity", K::Number, false, {}, Num(1)},
      {"overflow", K::Enum, false, kOverflow, En(0)},
      {"translate", K::Pair, false, {}, translate},
      {"scale", K::Number, false, {}, Num(1)},
      {"rotate", K::Number, false, {}, Num(0)},
      {"transform-origin", K::Pair, false, {}, StyleData::FromPair(Length::Percent(50), Length::Percent(50))},
  }};
}

const std::array<StylePropertyInfo, kStylePropertyCount>& Table() {
  // A local static is initialised once even when several threads arrive together, and references
  // into it stay valid while the program runs.
  static const auto table = BuildTable();
  return table;
}

}  // namespace

const StylePropertyInfo& GetStylePropertyInfo(StyleProperty property) {
  // There is no range check, so property must be below Count.
  return Table()[static_cast<std::size_t>(property)];
}

// Compares names exactly, case included. "flex-grow" is found at row 15, which casts to FlexGrow;
// on a miss property keeps what it held.
bool FindStyleProperty(std::string_view name, StyleProperty& property) {
  const auto& table = Table();
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].name == name) {
      property = static_cast<StyleProperty>(i);
      return true;
    }
  }
  return false;
}

}  // namespace engine
