/*
 * Compile-time colour constants with components from 0 to 1, alpha last; a colour known by its
 * byte values is written as a quotient over 255.
 */
#pragma once
// The drawing kit's 22 named colours (opaque), which the views take their default colours from.

#include "platform/engine/math/Color.h"

namespace appweave::GlDrawPalette {

using engine::Color;

inline constexpr Color White{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color DarkRed{0.75f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color DarkGreen{0.0f, 0.75f, 0.0f, 1.0f};
inline constexpr Color Blue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Cyan{0.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Magenta{1.0f, 0.0f, 1.0f, 1.0f};
// Not the plain sum of Red and Green: green is 235 / 255, about 0.922, and blue about 0.016.
inline constexpr Color Yellow{1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f};
// The four greys, 0.125, 0.25, 0.5 and 0.75, are exact in binary floating point.
inline constexpr Color Grey{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color LightGrey{0.75f, 0.75f, 0.75f, 1.0f};
inline constexpr Color DarkGrey{0.25f, 0.25f, 0.25f, 1.0f};
inline constexpr Color DarkerGrey{0.125f, 0.125f, 0.125f, 1.0f};
inline constexpr Color Orange{1.0f, 0.5f, 0.0f, 1.0f};
inline constexpr Color Brown{0.5f, 0.25f, 0.0f, 1.0f};
inline constexpr Color LightOrange{1.0f, 0.75f, 0.25f, 1.0f};
inline constexpr Color Teal{0.0f, 0.75f, 0.75f, 1.0f};
inline constexpr Color Purple{0.5f, 0.0f, 0.5f, 1.0f};
inline constexpr Color DarkBlue{0.0f, 0.0f, 0.75f, 1.0f};
// About 0.804, 0.361 and 0.361.
inline constexpr Color IndianRed{205.0f / 255.0f, 92.0f / 255.0f, 92.0f / 255.0f, 1.0f};
// About 0.831, 0.686 and 0.216.
inline constexpr Color Gold{212.0f / 255.0f, 175.0f / 255.0f, 55.0f / 255.0f, 1.0f};

}  // namespace appweave::GlDrawPalette
