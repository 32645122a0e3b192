/*
 * Converts colours between gamma and linear encoding, between RGB and hue, saturation and value,
 * and to text. The HSV pair works in sixths of a turn: RGBToHSV picks the sector from the largest
 * channel, and HSVToRGB rebuilds the channels from sector and fraction.
 */
#include "platform/engine/math/Color.h"

#include <ostream>

#include "platform/engine/math/MathInternal.h"

namespace engine {

float Color::operator[](int index) const {
  switch (index) {
    case 0: return r;
    case 1: return g;
    case 2: return b;
    case 3: return a;
    default: internal::ThrowBadIndex("Color");
  }
}

float& Color::operator[](int index) {
  switch (index) {
    case 0: return r;
    case 1: return g;
    case 2: return b;
    case 3: return a;
    default: internal::ThrowBadIndex("Color");
  }
}

Color Color::linear() const {
  return {Mathf::GammaToLinearSpace(r), Mathf::GammaToLinearSpace(g), Mathf::GammaToLinearSpace(b), a};
}

Color Color::gamma() const {
  return {Mathf::LinearToGammaSpace(r), Mathf::LinearToGammaSpace(g), Mathf::LinearToGammaSpace(b), a};
}

void Color::RGBToHSV(Color rgb, float& h, float& s, float& v) {
  const float maxC = Mathf::Max(rgb.r, Mathf::Max(rgb.g, rgb.b));
  const float minC = Mathf::Min(rgb.r, Mathf::Min(rgb.g, rgb.b));
  const float delta = maxC - minC;
  v = maxC;
  // Greys and black have no hue, and dividing by delta or maxC would fail for them, so hue and
  // saturation are set to 0.
  if (delta <= 0.0f || maxC <= 0.0f) {
    h = 0.0f;
    s = 0.0f;
    return;
  }
  s = delta / maxC;
  float sector;  // hue in sixths of a turn, in [-1, 5)
  // Exact equality works because maxC is a copy of one channel; on a tie red is tested first, then
  // green.
  if (rgb.r == maxC) {
    sector = (rgb.g - rgb.b) / delta;
  } else if (rgb.g == maxC) {
    sector = 2.0f + (rgb.b - rgb.r) / delta;
  } else {
    sector = 4.0f + (rgb.r - rgb.g) / delta;
  }
  h = sector / 6.0f;
  // Only the red sector can go negative: (1, 0, 0.5) gives -0.5 / 6 = -0.083, which becomes 0.917.
  if (h < 0.0f) h += 1.0f;
}

Color Color::HSVToRGB(float h, float s, float v, bool hdr) {
  if (s == 0.0f) {
    const float c = hdr ? v : Mathf::Clamp01(v);
    return {c, c, c, 1.0f};
  }
  const float scaled = (h - Mathf::Floor(h)) * 6.0f;  // hue wraps at 1
  // A tiny negative hue can round scaled up to 6, which the remainder brings back to sector 0.
  const int sector = Mathf::FloorToInt(scaled) % 6;  // defined for a NaN or infinite hue too
  const float f = scaled - Mathf::Floor(scaled);
  const float p = v * (1.0f - s);
  const float q = v * (1.0f - s * f);
  const float t = v * (1.0f - s * (1.0f - f));
  Color c;
  // Hue 0.25 with s = v = 1 gives scaled 1.5, sector 1 and q = 0.5, hence (0.5, 1, 0).
  switch (sector) {
    case 0: c = {v, t, p, 1.0f}; break;
    case 1: c = {q, v, p, 1.0f}; break;
    case 2: c = {p, v, t, 1.0f}; break;
    case 3: c = {p, q, v, 1.0f}; break;
    case 4: c = {t, p, v, 1.0f}; break;
    default: c = {v, p, q, 1.0f}; break;
  }
  if (!hdr) {
    c.r = Mathf::Clamp01(c.r);
    c.g = Mathf::Clamp01(c.g);
    c.b = Mathf::Clamp01(c.b);
  }
  return c;
}

std::string Color::ToString(std::string_view format) const {
  return internal::JoinFloats("RGBA(", format, ")", r, g, b, a);
}

std::ostream& operator<<(std::ostream& os, const Color& value) { return os << value.ToString("R"); }

}  // namespace engine
