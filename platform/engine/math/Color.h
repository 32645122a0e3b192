#pragma once
// Linear RGBA colour of floats, channels usually in [0, 1] (values outside are kept: HDR).
// == uses the Vector4 threshold (squared distance below 9.99999944e-11).

#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/engine/math/Mathf.h"
#include "platform/engine/math/Vector4.h"

namespace engine {

struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;

  constexpr Color() = default;
  constexpr Color(float rIn, float gIn, float bIn, float aIn) : r(rIn), g(gIn), b(bIn), a(aIn) {}
  // Opaque colour (alpha 1).
  constexpr Color(float rIn, float gIn, float bIn) : r(rIn), g(gIn), b(bIn), a(1.0f) {}
  // The engine converts freely between Color and Vector4 (r, g, b, a) <-> (x, y, z, w).
  constexpr Color(Vector4 v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
  constexpr operator Vector4() const { return {r, g, b, a}; }

  static const Color red, green, blue, white, black, yellow, cyan, magenta, gray, grey, clear;

  // Channel by index 0..3 (r, g, b, a); other indices throw std::out_of_range.
  float operator[](int index) const;
  float& operator[](int index);

  // Luma with weights 0.299, 0.587, 0.114.
  float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
  float maxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }
  // sRGB-encoded channels converted to linear and back; alpha is kept.
  Color linear() const;
  Color gamma() const;

  static constexpr Color Lerp(Color x, Color y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }
  static constexpr Color LerpUnclamped(Color x, Color y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  // Hue, saturation and value, each in [0, 1], of rgb (alpha ignored).
  static void RGBToHSV(Color rgb, float& h, float& s, float& v);
  // Opaque colour of hue, saturation and value in [0, 1]; with hdr false the result is clamped.
  static Color HSVToRGB(float h, float s, float v, bool hdr = true);

  // "RGBA(1.000, 0.000, 0.000, 1.000)" or with a numeric format (see NumberText.h).
  std::string ToString() const { return ToString("F3"); }
  std::string ToString(std::string_view format) const;

  friend constexpr Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
  friend constexpr Color operator-(Color x, Color y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
  friend constexpr Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
  friend constexpr Color operator*(Color x, float d) { return {x.r * d, x.g * d, x.b * d, x.a * d}; }
  friend constexpr Color operator*(float d, Color x) { return {x.r * d, x.g * d, x.b * d, x.a * d}; }
  friend constexpr Color operator/(Color x, float d) { return {x.r / d, x.g / d, x.b / d, x.a / d}; }
  friend constexpr bool operator==(Color x, Color y) { return Vector4(x) == Vector4(y); }
};

inline constexpr Color Color::red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::blue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::yellow{1.0f, 0.921568632f, 0.0156862754f, 1.0f};
inline constexpr Color Color::cyan{0.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::magenta{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::gray{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::grey{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::clear{0.0f, 0.0f, 0.0f, 0.0f};

// Writes the shortest round-trip text of each number (diagnostics and test failure messages).
std::ostream& operator<<(std::ostream& os, const Color& value);

}  // namespace engine
