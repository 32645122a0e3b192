#pragma once
// Pixel formats, filtering and wrapping of textures, with the engine's numeric codes.

#include <cstdint>

namespace engine {

// Layouts of Texture2D pixel data (bytes per pixel in brackets): R8 and Alpha8 (1), RGB24 (3),
// RGBA32 (4, bytes r g b a), ARGB32 (4, bytes a r g b).
enum class TextureFormat : int32_t { Alpha8 = 1, RGB24 = 3, RGBA32 = 4, ARGB32 = 5, R8 = 63 };

// Render textures hold 8-bit RGBA colour whatever format is asked; the code is kept for callers.
enum class RenderTextureFormat : int32_t { ARGB32 = 0, Depth = 1, Default = 7, R8 = 16 };

enum class FilterMode : int32_t { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode : int32_t { Repeat = 0, Clamp = 1, Mirror = 2 };

// Bytes per pixel of a Texture2D format; 0 for a code that is not one of the formats above.
int BytesPerPixel(TextureFormat format);

}  // namespace engine
