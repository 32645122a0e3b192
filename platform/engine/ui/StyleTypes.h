#pragma once
// The value types of element styles: lengths (px, %, auto, none), keywords, the enumerations of
// the layout and text properties, and StyleData, the one tagged value every style property is
// stored as (inline styles, sheet declarations and resolved styles alike).

#include <cstdint>

#include "platform/engine/math/Color.h"

namespace engine {

enum class LengthUnit : std::uint8_t { Pixel, Percent };

struct Length {
  float value = 0.0f;
  LengthUnit unit = LengthUnit::Pixel;
  static constexpr Length Pixels(float v) { return Length{v, LengthUnit::Pixel}; }
  static constexpr Length Percent(float v) { return Length{v, LengthUnit::Percent}; }
  friend constexpr bool operator==(Length a, Length b) { return a.value == b.value && a.unit == b.unit; }
};

// Undefined: no value (the next source decides). Null: an inline value that was cleared (the
// sheets decide again). Auto / None: the CSS keywords, kept as values. Initial: the default.
enum class StyleKeyword : std::uint8_t { Undefined, Null, Auto, None, Initial };

enum class DisplayStyle : std::uint8_t { Flex, None };
enum class Visibility : std::uint8_t { Visible, Hidden };
enum class Position : std::uint8_t { Relative, Absolute };
enum class FlexDirection : std::uint8_t { Column, ColumnReverse, Row, RowReverse };
enum class Wrap : std::uint8_t { NoWrap, Wrap, WrapReverse };
enum class Justify : std::uint8_t { FlexStart, Center, FlexEnd, SpaceBetween, SpaceAround, SpaceEvenly };
enum class Align : std::uint8_t { Auto, FlexStart, Center, FlexEnd, Stretch };
// How the lines of a wrapping container share its cross size.
enum class AlignContent : std::uint8_t { FlexStart, Center, FlexEnd, Stretch, SpaceBetween, SpaceAround };
enum class Overflow : std::uint8_t { Visible, Hidden };
enum class FontStyle : std::uint8_t { Normal, Bold, Italic, BoldAndItalic };
enum class WhiteSpace : std::uint8_t { Normal, NoWrap };
// Whether a wrapping text may break a word too long for a line on its own (a path, an address).
enum class OverflowWrap : std::uint8_t { Normal, Anywhere };
enum class TextAnchor : std::uint8_t {
  UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight
};
enum class PickingMode : std::uint8_t { Position, Ignore };

// One property value: a value of `kind`, or a keyword (Auto, None, Initial), or nothing
// (Undefined / Null, which let the next source decide).
struct StyleData {
  enum class Kind : std::uint8_t { Empty, Length, Color, Number, Enum, Image, Pair };
  Kind kind = Kind::Empty;
  StyleKeyword keyword = StyleKeyword::Undefined;
  Length length;          // Length, and the x of Pair
  Length second;          // the y of Pair (translate)
  Color color;            // Color
  float number = 0.0f;    // Number
  int enumValue = 0;      // Enum
  int imageIndex = -1;    // Image: index into the owner's image list (-1: no image)

  bool HasValue() const {
    return keyword == StyleKeyword::Auto || keyword == StyleKeyword::None ||
           keyword == StyleKeyword::Initial || (keyword == StyleKeyword::Undefined && kind != Kind::Empty);
  }

  static StyleData FromKeyword(StyleKeyword k) {
    StyleData d;
    d.keyword = k;
    return d;
  }
  static StyleData FromLength(Length l) {
    StyleData d;
    d.kind = Kind::Length;
    d.length = l;
    return d;
  }
  static StyleData FromColor(Color c) {
    StyleData d;
    d.kind = Kind::Color;
    d.color = c;
    return d;
  }
  static StyleData FromNumber(float v) {
    StyleData d;
    d.kind = Kind::Number;
    d.number = v;
    return d;
  }
  template <class E>
  static StyleData FromEnum(E e) {
    StyleData d;
    d.kind = Kind::Enum;
    d.enumValue = static_cast<int>(e);
    return d;
  }
  static StyleData FromPair(Length x, Length y) {
    StyleData d;
    d.kind = Kind::Pair;
    d.length = x;
    d.second = y;
    return d;
  }

  friend bool operator==(const StyleData& a, const StyleData& b) {
    return a.kind == b.kind && a.keyword == b.keyword && a.length == b.length && a.second == b.second &&
           a.color.r == b.color.r && a.color.g == b.color.g && a.color.b == b.color.b &&
           a.color.a == b.color.a && a.number == b.number && a.enumValue == b.enumValue &&
           a.imageIndex == b.imageIndex;
  }
};

}  // namespace engine
