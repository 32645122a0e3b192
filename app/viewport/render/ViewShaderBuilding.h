// What the view rendering's shader files share to build their shaders: a fixed render state and
// the registration of a one-pass shader by name. Main thread only.
#pragma once

#include <string_view>
#include <vector>

#include "platform/engine/render/Shader.h"
#include "platform/engine/render/ShaderPass.h"

namespace appweave::ViewShaderBuilding {

engine::PassRenderState FixedState(engine::BlendMode src, engine::BlendMode dst, engine::CompareFunction test,
                                   bool write, engine::CullMode cull);

// Registers (or replaces) the shader name with the one pass and properties.
void RegisterOne(std::string_view name, engine::ShaderPass pass, std::vector<engine::ShaderProperty> properties);

}  // namespace appweave::ViewShaderBuilding
