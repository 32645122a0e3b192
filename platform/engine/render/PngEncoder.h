#pragma once
// PNG output through libpng: 8-bit RGBA, top row first (the last row of a texture's pixel rows,
// which start at the bottom). Any thread (no shared state).

#include <string>

#include "platform/engine/render/Texture.h"

namespace engine {

class PngEncoder {
 public:
  PngEncoder() = delete;

  // The PNG file bytes of view. An empty view throws ArgumentException.
  static std::string Encode(const PixelView& view);
  // Writes the PNG of view to path atomically (a temporary file renamed over the target). A path
  // that cannot be written throws IOException and leaves no partial file.
  static void WriteFile(const std::string& path, const PixelView& view);
};

}  // namespace engine
