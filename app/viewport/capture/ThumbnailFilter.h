// `ThumbnailFilter`: the filter shader and material of thumbnail capture. The shader (registered
// under ViewportHelperValues::kThumbnailFilterShaderName) blurs _MainTex with a 3 x 3 box: the
// mean of the nearest source texels at the fragment and at its eight neighbours one texel apart,
// edges clamped.
// The texel is one over the two integer properties, the target width and height in pixels (the
// source's own size when a property is not positive). Main thread only.
#pragma once

#include "platform/engine/core/Ref.h"
#include "platform/engine/render/Material.h"

namespace appweave {

class ThumbnailFilter {
 public:
  ThumbnailFilter() = delete;

  // Adds the shader to the engine's registry (again: replaced by an equal one).
  static void RegisterShader();
  // A new material of the shader, registered first when needed.
  static engine::Ref<engine::Material> CreateMaterial();
};

}  // namespace appweave
