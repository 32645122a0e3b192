#pragma once
// Whether a renderer casts shadows, with the engine's values. The headless renderer draws no
// shadows: renderers store the setting for the code that sets and reads it.

#include <cstdint>

namespace engine {

enum class ShadowCastingMode : std::int32_t { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };

}  // namespace engine
