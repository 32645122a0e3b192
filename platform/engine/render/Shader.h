#pragma once
// Shaders are C++ code kept in a registry by name: Shader::Find looks them up (the built-in ones
// are there from the start; code can Register its own), PropertyToID gives stable integer ids for
// property names, and the global properties (textures, floats, colours, matrices) are shared
// values any pass may read; the built-in passes take the global "_MainTex" when the material
// holds none. Main thread only.
//
// Built-in shaders (names are ours):
//   "Headless/UnlitColor"    _Color; state from _SrcBlend, _DstBlend, _Cull, _ZWrite, _ZTest
//   "Headless/VertexColor"   vertex colour × _Color, alpha-blended by default, same five state
//                            properties; the pass GL and immediate draws use by default
//   "Headless/UnlitTexture"  _MainTex × _Color × vertex colour; same state properties
//   "Headless/SimpleLit"     Lambert lighting of _MainTex × _Color from the first directional
//                            light (or a fixed key light) plus ambient; imported materials with
//                            an unknown shader fall back to it
//   "Headless/Blit"          _MainTex copied, no depth test or write, no culling
//   "Headless/LineRenderer"  vertex colour × _Color, alpha-blended, no depth write, no culling

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/Object.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/render/ShaderPass.h"
#include "platform/engine/render/Texture.h"

namespace engine {

class Shader final : public Object {
 public:
  Shader(std::string name, std::vector<ShaderPass> passes, std::vector<ShaderProperty> properties);
  ~Shader() override = default;

  // The shader of that name, or missing when none is registered.
  static Ref<Shader> Find(std::string_view name);
  // Adds (or replaces) a shader under its name.
  static void Register(const Ref<Shader>& shader);
  // The built-in fallback for materials whose shader is unknown ("Headless/SimpleLit").
  static const Ref<Shader>& Fallback();

  // The same id for the same name for the life of the process; ids are >= 0.
  static int PropertyToID(std::string_view name);
  // The name of an id from PropertyToID ("" for an unknown id).
  static const std::string& PropertyName(int id);

  static void SetGlobalTexture(std::string_view name, Ref<Texture> texture);
  static void SetGlobalTexture(int id, Ref<Texture> texture) { SetGlobalTexture(PropertyName(id), std::move(texture)); }
  // Missing when the global is not set.
  static Ref<Texture> GetGlobalTexture(std::string_view name);
  static Ref<Texture> GetGlobalTexture(int id) { return GetGlobalTexture(PropertyName(id)); }
  static void SetGlobalFloat(std::string_view name, float value);
  static float GetGlobalFloat(std::string_view name);
  static void SetGlobalColor(std::string_view name, Color value);
  static Color GetGlobalColor(std::string_view name);
  static void SetGlobalMatrix(std::string_view name, const Matrix4x4& value);
  static Matrix4x4 GetGlobalMatrix(std::string_view name);

  int passCount() const { return static_cast<int>(passes_.size()); }
  const ShaderPass& pass(int index) const { return passes_.at(static_cast<size_t>(index)); }
  // The index of the pass with that name, or -1.
  int FindPass(std::string_view name) const;
  const std::vector<ShaderProperty>& properties() const { return properties_; }
  // The declared property of that name, or null.
  const ShaderProperty* FindProperty(std::string_view name) const;

 private:
  std::vector<ShaderPass> passes_;
  std::vector<ShaderProperty> properties_;
};

}  // namespace engine
