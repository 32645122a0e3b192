/*
 * Keeps the process's shaders and global property values in one registry, built at first use with
 * the built-in shaders already inside. Lookups by name give a missing Ref or a neutral default
 * when nothing is stored, while Register and the global setters bump SceneRevision before they
 * change a table. Property ids are positions in a list of names that only grows, so an id stays
 * valid once given. Searches for a pass or a declared property use the shader's own lists and
 * leave the registry alone.
 */
#include "platform/engine/render/Shader.h"

#include <map>
#include <memory>
#include <unordered_map>

#include "platform/engine/core/SceneRevision.h"
#include "platform/engine/render/BuiltinShaders.h"

namespace engine {

namespace {

struct ShaderRegistry {
  // The transparent std::less<> lets find compare a string_view with the stored keys directly, so
  // a lookup builds no std::string.
  std::map<std::string, Ref<Shader>, std::less<>> shaders;
  std::unordered_map<std::string, int> ids;
  // Indexed by id, the reverse of ids: names[ids[s]] is s, so both must grow together.
  std::vector<std::string> names;
  std::map<std::string, Ref<Texture>, std::less<>> textures;
  std::map<std::string, float, std::less<>> floats;
  std::map<std::string, Color, std::less<>> colors;
  std::map<std::string, Matrix4x4, std::less<>> matrices;
};

ShaderRegistry& Registry() {
  // The engine's one shader registry and global property table (main thread only).
  static ShaderRegistry registry = [] {
    ShaderRegistry r;
    for (const Ref<Shader>& s : internal::MakeBuiltinShaders()) r.shaders.insert_or_assign(s->name(), s);
    return r;
  }();
  return registry;
}

template <class Map>
auto ValueOr(const Map& map, std::string_view key, typename Map::mapped_type fallback) {
  // The plain auto return type makes the result a copy, which stays good when the table changes
  // later.
  const auto it = map.find(key);
  return it == map.end() ? fallback : it->second;
}

// Sets key's value; a key already there is found without making a string (no allocation).
template <class Map>
void Assign(Map& map, std::string_view key, typename Map::mapped_type value) {
  const auto it = map.find(key);
  if (it != map.end()) {
    it->second = std::move(value);
  } else {
    map.emplace(std::string(key), std::move(value));
  }
}

}  // namespace

Shader::Shader(std::string name, std::vector<ShaderPass> passes, std::vector<ShaderProperty> properties)
    : passes_(std::move(passes)), properties_(std::move(properties)) {
  SetName(std::move(name));
}

Ref<Shader> Shader::Find(std::string_view name) {
  const auto& shaders = Registry().shaders;
  const auto it = shaders.find(name);
  return it == shaders.end() ? Ref<Shader>() : it->second;
}

void Shader::Register(const Ref<Shader>& shader) {
  SceneRevision::Bump();
  Registry().shaders.insert_or_assign(shader->name(), shader);
}

const Ref<Shader>& Shader::Fallback() {
  // Looked up once, at the first call, and then kept: a shader registered later under that name
  // does not change what this returns.
  static const Ref<Shader> fallback = Find(internal::kFallbackShaderName);
  return fallback;
}

int Shader::PropertyToID(std::string_view name) {
  ShaderRegistry& r = Registry();
  const auto it = r.ids.find(std::string(name));
  if (it != r.ids.end()) return it->second;
  // The next id is the current list length, so the first name gets 0 and the second 1; it must be
  // read before the name is appended.
  const int id = static_cast<int>(r.names.size());
  r.names.emplace_back(name);
  r.ids.emplace(std::string(name), id);
  return id;
}

const std::string& Shader::PropertyName(int id) {
  static const std::string empty;
  const ShaderRegistry& r = Registry();
  // The sign is tested first because a negative id cast to size_t would turn into a huge index.
  if (id < 0 || static_cast<size_t>(id) >= r.names.size()) return empty;
  // The reference leads into the names vector, which PropertyToID may reallocate, so copy the
  // string before asking for the id of a new name.
  return r.names[static_cast<size_t>(id)];
}

void Shader::SetGlobalTexture(std::string_view name, Ref<Texture> texture) {
  // Bumped on every call, even when the value stays the same, since nothing compares old and new.
  SceneRevision::Bump();
  Assign(Registry().textures, name, std::move(texture));
}
Ref<Texture> Shader::GetGlobalTexture(std::string_view name) { return ValueOr(Registry().textures, name, Ref<Texture>()); }
void Shader::SetGlobalFloat(std::string_view name, float value) {
  SceneRevision::Bump();
  Assign(Registry().floats, name, value);
}
float Shader::GetGlobalFloat(std::string_view name) { return ValueOr(Registry().floats, name, 0.0f); }
void Shader::SetGlobalColor(std::string_view name, Color value) {
  SceneRevision::Bump();
  Assign(Registry().colors, name, value);
}
Color Shader::GetGlobalColor(std::string_view name) { return ValueOr(Registry().colors, name, Color(0, 0, 0, 0)); }
void Shader::SetGlobalMatrix(std::string_view name, const Matrix4x4& value) {
  SceneRevision::Bump();
  Assign(Registry().matrices, name, value);
}
Matrix4x4 Shader::GetGlobalMatrix(std::string_view name) { return ValueOr(Registry().matrices, name, Matrix4x4::identity); }

int Shader::FindPass(std::string_view name) const {
  for (size_t i = 0; i < passes_.size(); ++i) {
    if (passes_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

const ShaderProperty* Shader::FindProperty(std::string_view name) const {
  for (const ShaderProperty& p : properties_) {
    // Points into properties_, so it must not outlive the shader; with duplicate names the first
    // declared wins.
    if (p.name == name) return &p;
  }
  return nullptr;
}

}  // namespace engine
