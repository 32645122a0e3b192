#pragma once
// The shaders the renderer brings (see Shader.h for their names and properties).

#include <vector>

#include "platform/engine/core/Ref.h"
#include "platform/engine/render/Shader.h"

namespace engine::internal {

std::vector<Ref<Shader>> MakeBuiltinShaders();

inline constexpr const char* kFallbackShaderName = "Headless/SimpleLit";
inline constexpr const char* kImmediateShaderName = "Headless/VertexColor";
inline constexpr const char* kBlitShaderName = "Headless/Blit";
inline constexpr const char* kLineRendererShaderName = "Headless/LineRenderer";

}  // namespace engine::internal
