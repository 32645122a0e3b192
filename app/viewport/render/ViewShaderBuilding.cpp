/*
 * Packs plain enum values into the fixed render state that a shader pass carries, and registers
 * shaders of a single pass; a caller builds the state first and hands it on inside the pass.
 */
#include "app/viewport/render/ViewShaderBuilding.h"

#include <memory>
#include <string>
#include <utility>

namespace appweave::ViewShaderBuilding {

engine::PassRenderState FixedState(engine::BlendMode src, engine::BlendMode dst, engine::CompareFunction test,
                                   bool write, engine::CullMode cull) {
  using engine::PassStateValue;
  engine::PassRenderState s;
  s.srcBlend = PassStateValue{static_cast<int>(src), {}};
  s.dstBlend = PassStateValue{static_cast<int>(dst), {}};
  s.depthTest = PassStateValue{static_cast<int>(test), {}};
  s.depthWrite = PassStateValue{write ? 1 : 0, {}};
  s.cull = PassStateValue{static_cast<int>(cull), {}};
  return s;
}

void RegisterOne(std::string_view name, engine::ShaderPass pass, std::vector<engine::ShaderProperty> properties) {
  // The pass and the properties arrive by value, so they can be moved into the new shader.
  engine::Shader::Register(engine::Ref<engine::Shader>(std::make_shared<engine::Shader>(
      std::string(name), std::vector<engine::ShaderPass>{std::move(pass)}, std::move(properties))));
}

}  // namespace appweave::ViewShaderBuilding
