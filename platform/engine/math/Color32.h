#pragma once
// RGBA colour of 8-bit channels. Converting from Color clamps each channel to [0, 1], scales by
// 255 and rounds halves to even; converting to Color divides by 255.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/engine/math/Color.h"

namespace engine {

struct Color32 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;

  constexpr Color32() = default;
  constexpr Color32(std::uint8_t rIn, std::uint8_t gIn, std::uint8_t bIn, std::uint8_t aIn)
      : r(rIn), g(gIn), b(bIn), a(aIn) {}
  Color32(Color c);
  constexpr operator Color() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

  // Channel by index 0..3; other indices throw std::out_of_range.
  std::uint8_t operator[](int index) const;
  std::uint8_t& operator[](int index);

  // Per-channel blend, truncated toward zero as the engine does; Lerp clamps t to [0, 1].
  static Color32 Lerp(Color32 x, Color32 y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }
  static Color32 LerpUnclamped(Color32 x, Color32 y, float t);

  // "RGBA(255, 0, 0, 255)" or with a numeric format (see NumberText.h).
  std::string ToString() const { return ToString({}); }
  std::string ToString(std::string_view format) const;

  friend constexpr bool operator==(Color32 x, Color32 y) {
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
  }
};

// Writes the shortest round-trip text of each number (diagnostics and test failure messages).
std::ostream& operator<<(std::ostream& os, const Color32& value);

}  // namespace engine
