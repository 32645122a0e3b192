#pragma once
// The shader the GUI pass draws textures with ("Headless/GuiTexture", registered on first use):
// _MainTex × _Color, alpha-blended, no depth test or write, no culling. Its pass cuts the image to
// a rectangle with rounded corners, or to a frame of given widths along it, from the material's
// _GuiRect (x, y, width, height in the pixels of its vertices), _GuiBorder (left, top, right,
// bottom widths), _GuiRadius and _GuiAlphaBlend (0: the image's own alpha is ignored).

#include "platform/engine/core/Ref.h"
#include "platform/engine/render/Shader.h"

namespace engine::internal {

inline constexpr const char* kGuiTextureShaderName = "Headless/GuiTexture";

// The registered shader (registered now if it is not).
Ref<Shader> GuiTextureShader();

// How much of the pixel at (x, y) a rectangle w × h with corners of radius r covers when only a
// frame of border widths (left, top, right, bottom) is drawn (all 0: the whole rectangle): 1 or 0.
float RoundedFrameCoverage(float x, float y, float w, float h, const float border[4], float r);

}  // namespace engine::internal
