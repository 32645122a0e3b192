#pragma once
// Where GUI::DrawTexture puts an image: the part of the rectangle drawn on (screen) and the part
// of the image shown in it (source, 0..1 of the image), for a scale mode and an image aspect
// (width / height). A non-positive or non-finite aspect of either side stretches.

#include "platform/engine/gui/ScaleMode.h"
#include "platform/engine/math/Rect.h"

namespace engine {

struct ScaledTextureRects {
  Rect screen;
  Rect source{0.0f, 0.0f, 1.0f, 1.0f};
};

ScaledTextureRects CalculateScaledTextureRects(const Rect& position, ScaleMode scaleMode, float imageAspect);

}  // namespace engine
