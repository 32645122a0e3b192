// `CaptureAreaMapImage`: the picture the capture area map shows in the 1 m square beyond its top
// point: the tracking camera that looks at the area from that side, as a small icon made here
// (32 x 32, a grey body with a blue lens on a clear ground). It is the same read top to bottom as
// bottom to top, so it shows alike whichever way up a drawing maps it. Main thread only.
#pragma once

#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Color32.h"
#include "platform/engine/render/Texture2D.h"

namespace appweave::browser::CaptureAreaMapImage {

inline constexpr int kSize = 32;
// The camera body: texels x 3..28 and y 9..22.
inline constexpr int kBodyMin = 3;
inline constexpr int kBodyMax = 28;
inline constexpr int kBodyBottom = 9;
inline constexpr int kBodyTop = 22;
// The lens: texels whose centres lie within this radius of the image's centre.
inline constexpr float kLensRadius = 6.0f;
inline constexpr engine::Color32 kBodyColour{200, 204, 210, 255};  // #C8CCD2
inline constexpr engine::Color32 kLensColour{63, 111, 181, 255};   // #3F6FB5
inline constexpr engine::Color32 kClear{0, 0, 0, 0};

// A new texture of the picture (bilinear, clamped at its edges).
engine::Ref<engine::Texture2D> Create();

}  // namespace appweave::browser::CaptureAreaMapImage
