#pragma once
// Copies a block of pixels between render textures, as the pipelines move a camera's image into
// and out of an intermediate texture. Main thread only.

#include "platform/engine/render/RenderTexture.h"

namespace engine::internal {

// Copies the width × height block at (srcX, srcY) of from to (dstX, dstY) of to, clipped to both
// textures: the colour buffer, and the depth buffer when depth is set.
void CopyPixels(RenderTexture& from, int srcX, int srcY, RenderTexture& to, int dstX, int dstY, int width, int height,
                bool depth);

}  // namespace engine::internal
