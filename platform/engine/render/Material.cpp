#include "platform/engine/render/Material.h"

#include <memory>
#include <utility>

namespace engine {

namespace {

template <class Map>
auto ValueOr(const Map& map, std::string_view key, typename Map::mapped_type fallback) {
  const auto it = map.find(key);
  return it == map.end() ? fallback : it->second;
}

}  // namespace

Material::Material(std::string shaderName) : shaderName_(std::move(shaderName)) {}

Ref<Material> Material::Create(std::string shaderName) {
  return Ref<Material>(std::make_shared<Material>(std::move(shaderName)));
}

Ref<Material> Material::CreateCopy(const Material& source) {
  return Ref<Material>(std::make_shared<Material>(source));
}

bool Material::HasProperty(std::string_view property) const {
  return floats_.count(property) != 0 || ints_.count(property) != 0 || colors_.count(property) != 0;
}

float Material::GetFloat(std::string_view property) const { return ValueOr(floats_, property, 0.0f); }

void Material::SetFloat(std::string_view property, float value) { floats_.insert_or_assign(std::string(property), value); }

int Material::GetInt(std::string_view property) const { return ValueOr(ints_, property, 0); }

void Material::SetInt(std::string_view property, int value) { ints_.insert_or_assign(std::string(property), value); }

Color Material::GetColor(std::string_view property) const {
  return ValueOr(colors_, property, Color(0.0f, 0.0f, 0.0f, 0.0f));
}

void Material::SetColor(std::string_view property, Color value) {
  colors_.insert_or_assign(std::string(property), value);
}

void Material::DisableKeyword(std::string_view keyword) {
  const auto it = keywords_.find(keyword);
  if (it != keywords_.end()) keywords_.erase(it);
}

bool Material::IsKeywordEnabled(std::string_view keyword) const { return keywords_.count(keyword) != 0; }

void Material::SetShaderPassEnabled(std::string_view pass, bool enabled) {
  if (enabled) {
    const auto it = disabledPasses_.find(pass);
    if (it != disabledPasses_.end()) disabledPasses_.erase(it);
  } else {
    disabledPasses_.emplace(pass);
  }
}

bool Material::GetShaderPassEnabled(std::string_view pass) const { return disabledPasses_.count(pass) == 0; }

void Material::SetOverrideTag(std::string_view tag, std::string_view value) {
  tags_.insert_or_assign(std::string(tag), std::string(value));
}

std::string Material::GetTag(std::string_view tag) const {
  const auto it = tags_.find(tag);
  return it == tags_.end() ? std::string() : it->second;
}

}  // namespace engine
