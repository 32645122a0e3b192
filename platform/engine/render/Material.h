#pragma once
// A material as plain data: the name of its shader, named float, integer and colour properties,
// enabled keywords, shader passes switched off, override tags and the render queue. The
// rasteriser reads it later; here it is what scripts set and read.
//
// A property exists once it was declared (by the material resource the material came from) or
// set; HasProperty tells which. Copies (the copy constructor, as the engine's
// `new Material(source)`) take every value. Main thread only.

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "platform/engine/core/Object.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Color.h"

namespace engine {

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

  const std::string& shaderName() const { return shaderName_; }

  bool HasProperty(std::string_view property) const;
  // Reading a property that is not set gives 0 / black; setting one declares it.
  float GetFloat(std::string_view property) const;
  void SetFloat(std::string_view property, float value);
  int GetInt(std::string_view property) const;
  void SetInt(std::string_view property, int value);
  Color GetColor(std::string_view property) const;
  void SetColor(std::string_view property, Color value);

  void EnableKeyword(std::string_view keyword) { keywords_.emplace(keyword); }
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
  void SetRenderQueue(int queue) { renderQueue_ = queue; }

 private:
  std::string shaderName_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, int, std::less<>> ints_;
  std::map<std::string, Color, std::less<>> colors_;
  std::set<std::string, std::less<>> keywords_;
  std::set<std::string, std::less<>> disabledPasses_;
  std::map<std::string, std::string, std::less<>> tags_;
  int renderQueue_ = kGeometryQueue;
};

}  // namespace engine
