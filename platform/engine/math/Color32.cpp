#include "platform/engine/math/Color32.h"

#include <cmath>
#include <ostream>

#include "platform/engine/math/MathInternal.h"

namespace engine {
namespace {

std::uint8_t ToByte(float channel) {
  if (std::isnan(channel)) return 0;  // Clamp01 lets NaN through; converting it is undefined
  return static_cast<std::uint8_t>(Mathf::Round(Mathf::Clamp01(channel) * 255.0f));
}

// Truncating blend; the float result stays within 0..255 for t in [0, 1] and is clamped otherwise
// so an extrapolating LerpUnclamped cannot wrap around.
std::uint8_t Blend(std::uint8_t a, std::uint8_t b, float t) {
  const float v = a + (b - a) * t;
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<std::uint8_t>(v);
}

}  // namespace

Color32::Color32(Color c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

std::uint8_t Color32::operator[](int index) const {
  switch (index) {
    case 0: return r;
    case 1: return g;
    case 2: return b;
    case 3: return a;
    default: internal::ThrowBadIndex("Color32");
  }
}

std::uint8_t& Color32::operator[](int index) {
  switch (index) {
    case 0: return r;
    case 1: return g;
    case 2: return b;
    case 3: return a;
    default: internal::ThrowBadIndex("Color32");
  }
}

Color32 Color32::LerpUnclamped(Color32 x, Color32 y, float t) {
  return {Blend(x.r, y.r, t), Blend(x.g, y.g, t), Blend(x.b, y.b, t), Blend(x.a, y.a, t)};
}

std::string Color32::ToString(std::string_view format) const {
  return "RGBA(" + FormatInt(r, format) + ", " + FormatInt(g, format) + ", " + FormatInt(b, format) + ", " +
         FormatInt(a, format) + ")";
}

std::ostream& operator<<(std::ostream& os, const Color32& value) { return os << value.ToString({}); }

}  // namespace engine
