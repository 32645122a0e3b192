#pragma once
// A material: the name of its shader, named float, integer, colour, vector, matrix, texture and
// buffer properties, enabled keywords, shader passes switched off, override tags and the render
// queue. Drawing resolves the shader by name (an unknown name draws with the simple lit
// fallback) and reads the properties through the shader's passes.
//
// A property exists once it was declared (by the shader, or by the material resource the
// material came from) or set; HasProperty tells which. Copies (the copy constructor, as the
// engine's `new Material(source)`) take every value. Property ids are Shader::PropertyToID's.
// Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/engine/core/SceneRevision.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Vector4.h"
#include "platform/engine/render/ComputeBuffer.h"
#include "platform/engine/render/Texture.h"

namespace engine {

class Shader;

class Material final : public Object {
 public:
  // The queue of opaque geometry, which a material without its own queue uses.
  static constexpr int kGeometryQueue = 2000;

  explicit Material(std::string shaderName);
  Material(const Material& source) = default;
  ~Material() override = default;

  // A new material with the given shader; the copy form takes every value of source.
  static Ref<Material> Create(std::string shaderName);
  static Ref<Material> CreateCopy(const Material& source);
  // A new material drawing with shader (a missing shader gives the fallback's name).
  static Ref<Material> Create(const Ref<Shader>& shader);

  const std::string& shaderName() const { return shaderName_; }
  // The registered shader of shaderName, or the fallback when none is registered.
  Ref<Shader> shader() const;

  // Passes of the shader: their count, the index of a name (-1 when none) and the name of one.
  int passCount() const;
  int FindPass(std::string_view name) const;
  std::string GetPassName(int pass) const;
  // Makes pass `pass` current for GL and Graphics.DrawMeshNow. False (and nothing changes) for
  // a pass that does not exist.
  bool SetPass(int pass);

  bool HasProperty(std::string_view property) const;
  bool HasProperty(int id) const;
  // Reading a property that is not set gives 0 / black; setting one declares it.
  float GetFloat(std::string_view property) const;
  void SetFloat(std::string_view property, float value);
  int GetInt(std::string_view property) const;
  void SetInt(std::string_view property, int value);
  Color GetColor(std::string_view property) const;
  void SetColor(std::string_view property, Color value);
  // The same by property id.
  float GetFloat(int id) const;
  void SetFloat(int id, float value);
  int GetInt(int id) const;
  void SetInt(int id, int value);
  Color GetColor(int id) const;
  void SetColor(int id, Color value);
  // "_Color", as the engine's material colour.
  Color color() const { return GetColor("_Color"); }
  void SetColor(Color value) { SetColor("_Color", value); }

  Vector4 GetVector(std::string_view property) const;
  void SetVector(std::string_view property, Vector4 value);
  Vector4 GetVector(int id) const;
  void SetVector(int id, Vector4 value);
  Matrix4x4 GetMatrix(std::string_view property) const;
  void SetMatrix(std::string_view property, const Matrix4x4& value);
  void SetMatrix(int id, const Matrix4x4& value);
  // Missing when the material holds no texture under the name.
  Ref<Texture> GetTexture(std::string_view property) const;
  Ref<Texture> GetTexture(int id) const;
  void SetTexture(std::string_view property, Ref<Texture> texture);
  void SetTexture(int id, Ref<Texture> texture);
  // "_MainTex".
  Ref<Texture> mainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(Ref<Texture> texture) { SetTexture("_MainTex", std::move(texture)); }
  // Buffers procedural draws read; null when not set.
  std::shared_ptr<ComputeBuffer> GetBuffer(std::string_view property) const;
  void SetBuffer(std::string_view property, std::shared_ptr<ComputeBuffer> buffer);
  void SetBuffer(int id, std::shared_ptr<ComputeBuffer> buffer);

  // The integer a render state reads: the int property, else the float property truncated, else
  // fallback.
  int StateValue(std::string_view property, int fallback) const;
  // The colour the material holds under the name (set, or declared by its resource), if any.
  std::optional<Color> FindColor(std::string_view property) const;
  // The same for a float (an int property read as a float) and a vector.
  std::optional<float> FindFloat(std::string_view property) const;
  std::optional<Vector4> FindVector(std::string_view property) const;

  void EnableKeyword(std::string_view keyword) {
    if (keywords_.emplace(keyword).second) SceneRevision::Bump();
  }
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const;
  const std::set<std::string, std::less<>>& shaderKeywords() const { return keywords_; }

  // Passes are enabled unless switched off by name.
  void SetShaderPassEnabled(std::string_view pass, bool enabled);
  bool GetShaderPassEnabled(std::string_view pass) const;

  void SetOverrideTag(std::string_view tag, std::string_view value);
  // The tag's value, or the empty text when the tag is not set.
  std::string GetTag(std::string_view tag) const;

  int renderQueue() const { return renderQueue_; }
  void SetRenderQueue(int queue) {
    if (renderQueue_ == queue) return;
    renderQueue_ = queue;
    SceneRevision::Bump();
  }

 private:
  std::string shaderName_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, int, std::less<>> ints_;
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, Vector4, std::less<>> vectors_;
  std::map<std::string, Matrix4x4, std::less<>> matrices_;
  std::map<std::string, Ref<Texture>, std::less<>> textures_;
  std::map<std::string, std::shared_ptr<ComputeBuffer>, std::less<>> buffers_;
  std::set<std::string, std::less<>> keywords_;
  std::set<std::string, std::less<>> disabledPasses_;
  std::map<std::string, std::string, std::less<>> tags_;
  int renderQueue_ = kGeometryQueue;
};

}  // namespace engine
