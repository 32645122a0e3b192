/*
 * Computes colours and a range remap from the arguments alone, except for the random colour, which
 * advances the engine's shared generator.
 */
#include "app/viewport/gldraw/GlColorFunctions.h"

#include <cmath>

#include "platform/engine/base/Random.h"

namespace appweave {

namespace {

using engine::Color;

float Clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

// The sine is brought to 1..255 before the division, so a channel never reaches 0; t = 0 gives 128
// / 255, about 0.502.
float RainbowChannel(float t) { return (std::sin(t) * 127.0f + 128.0f) / 255.0f; }

}  // namespace

Color GlColorWithAlpha(Color c, float f) { return {c.r, c.g, c.b, c.a * Clamp01(f)}; }

Color GlColorWithAlphaSet(Color c, float a) { return {c.r, c.g, c.b, Clamp01(a)}; }

Color GlColorLerp(Color a, Color b, float t) { return a + (b - a) * Clamp01(t); }

Color GlColorLighten(Color c, float t) { return GlColorLerp(c, Color(1.0f, 1.0f, 1.0f, 1.0f), t); }

Color GlColorDarken(Color c, float t) { return GlColorLerp(c, Color(0.0f, 0.0f, 0.0f, 1.0f), t); }

Color GlRandomColor() {
  const float r = engine::Random::value();
  const float g = engine::Random::value();
  const float b = engine::Random::value();
  return {r, g, b, 1.0f};
}

std::vector<Color> GlRainbowColors(int32_t count) {
  if (count <= 0) return {};
  std::vector<Color> colors(static_cast<size_t>(count));
  // The angle stays below 5, short of a full turn of about 6.28, so the last colour does not
  // return to the first. For 9 colours the step is about 0.556 and the last angle about 4.44.
  const float step = 5.0f / static_cast<float>(count);
  for (int32_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) * step;
    colors[static_cast<size_t>(i)] = Color(RainbowChannel(t), RainbowChannel(t + 2.0f), RainbowChannel(t + 4.0f), 1.0f);
  }
  return colors;
}

float GlRemap(float value, float inMin, float inMax, float outMin, float outMax) {
  const float range = inMax - inMin;
  // Only an exactly empty range is excluded; a reversed one works, as 2 in 10..0 gives -8 / -10 =
  // 0.8.
  if (range == 0.0f) return value;
  return (value - inMin) / range * (outMax - outMin) + outMin;
}

}  // namespace appweave
