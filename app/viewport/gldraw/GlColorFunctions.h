#pragma once
// Colour arithmetic and a linear remapping that the drawing kit offers beside its drawing: no
// batch needed, no state touched. clamp01 limits to 0..1 and lets a NaN through.

#include <cstdint>
#include <vector>

#include "platform/engine/math/Color.h"

namespace appweave {

// (r, g, b, a × clamp01(f)).
engine::Color GlColorWithAlpha(engine::Color c, float f);
// (r, g, b, clamp01(a)).
engine::Color GlColorWithAlphaSet(engine::Color c, float a);
// a + (b − a) × clamp01(t), every channel.
engine::Color GlColorLerp(engine::Color a, engine::Color b, float t);
// Toward white (1, 1, 1, 1), alpha included.
engine::Color GlColorLighten(engine::Color c, float t);
// Toward opaque black (0, 0, 0, 1), alpha included.
engine::Color GlColorDarken(engine::Color c, float t);
// (r, g, b, 1) from three successive draws of the engine's shared random sequence.
engine::Color GlRandomColor();
// count colours along a sine rainbow (t = i × 5 / count; each channel sin(t + 0, 2, 4) × 127 +
// 128 over 255), every channel in 1/255..1; no colours for a count of 0 or below.
std::vector<engine::Color> GlRainbowColors(int32_t count);
// (v − inMin) / (inMax − inMin) × (outMax − outMin) + outMin, unclamped; v itself when the input
// range is exactly empty.
float GlRemap(float value, float inMin, float inMax, float outMin, float outMax);

}  // namespace appweave
