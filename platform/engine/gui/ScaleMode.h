#pragma once
// How GUI::DrawTexture fits an image into its rectangle (the engine's values): stretched to the
// rectangle, scaled to cover it with the overflow cropped, or scaled to fit inside it whole.

#include <cstdint>

namespace engine {

enum class ScaleMode : int32_t { StretchToFill = 0, ScaleAndCrop = 1, ScaleToFit = 2 };

}  // namespace engine
