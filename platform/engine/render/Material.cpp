/*
 * Stores material properties in one map per value type, keyed by name, and looks the shader up by
 * name whenever it is needed. Typed setters go through Assign, which moves the scene revision only
 * on a real change, and typed getters go through ValueOr, which never inserts. Overloads taking an
 * id turn it into its name and call the named form, so both reach the same entry. Because the maps
 * are separate, one name can hold a float and an int at once, and the readers differ in which they
 * prefer.
 */
#include "platform/engine/render/Material.h"

#include <memory>
#include <utility>

#include "platform/engine/core/SceneRevision.h"
#include "platform/engine/render/GL.h"
#include "platform/engine/render/GraphicsDevice.h"
#include "platform/engine/render/Shader.h"

namespace engine {

namespace {

// Sets key to value, moving the scene revision only when the value is new: a material set to
// what it holds every frame (a blit's source, a colour) is no change a camera need draw for.
// Kept keys are assigned in place, without making the key's text again.
template <class Map, class Value, class Same>
void Assign(Map& map, std::string_view key, Value&& value, Same same) {
  // The maps compare with std::less<>, so this lookup takes the string_view as it is; a
  // std::string is built only when a new key is inserted.
  const auto it = map.find(key);
  if (it == map.end()) {
    map.emplace(std::string(key), std::forward<Value>(value));
  } else if (same(it->second, value)) {
    // Returning here skips the revision bump below. A NaN float never equals itself, so setting
    // NaN again counts as a change each time.
    return;
  } else {
    it->second = std::forward<Value>(value);
  }
  SceneRevision::Bump();
}

bool SameColor(const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
bool SameVector(const Vector4& a, const Vector4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
// Compares exactly, without a tolerance, so even the smallest difference in one of the 16 elements
// counts as new.
bool SameMatrix(const Matrix4x4& a, const Matrix4x4& b) {
  for (int i = 0; i < 16; ++i) {
    if (!(a[i] == b[i])) return false;
  }
  return true;
}
template <class T>
bool SameValue(const T& a, const T& b) {
  return a == b;
}

// Returns a copy, so the result stays valid after the map changes. A missing key yields the
// fallback and is not added, which keeps HasProperty truthful after a read.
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

// The copy gets maps of its own, so later sets on one material do not reach the other, but buffers
// are held by shared pointer and remain the same objects.
Ref<Material> Material::CreateCopy(const Material& source) {
  return Ref<Material>(std::make_shared<Material>(source));
}

// Only the name is kept, not the shader object; drawing finds the shader again through that name.
Ref<Material> Material::Create(const Ref<Shader>& shader) {
  return Create(shader ? shader->name() : Shader::Fallback()->name());
}

// Resolved on every call and not cached, so a shader registered under this name later replaces the
// fallback without touching the material.
Ref<Shader> Material::shader() const {
  Ref<Shader> found = Shader::Find(shaderName_);
  return found ? found : Shader::Fallback();
}

int Material::passCount() const { return shader()->passCount(); }

int Material::FindPass(std::string_view name) const { return shader()->FindPass(name); }

// Holds the shader in a local so that the count check and the pass access use the same one. An
// index out of range gives an empty name.
std::string Material::GetPassName(int pass) const {
  const Ref<Shader> s = shader();
  if (pass < 0 || pass >= s->passCount()) return {};
  return s->pass(pass).name;
}

bool Material::SetPass(int pass) {
  // Checked first, so a refused pass neither enters the GL call log nor replaces the device's
  // current pass.
  if (pass < 0 || pass >= passCount()) return false;
  GL::LogCall({GLCall::Kind::SetPass, pass, {}, {}, {}, name()});
  GraphicsDevice::Get().SetCurrentPass(SelfAs<Material>(), pass);
  return true;
}

bool Material::HasProperty(std::string_view property) const {
  if (floats_.count(property) != 0 || ints_.count(property) != 0 || colors_.count(property) != 0 ||
      vectors_.count(property) != 0 || matrices_.count(property) != 0 || textures_.count(property) != 0 ||
      buffers_.count(property) != 0) {
    return true;
  }
  // Uses Shader::Find and not shader(): with an unregistered name the fallback's properties must
  // not appear as the material's own.
  const Ref<Shader> s = Shader::Find(shaderName_);
  return s && s->FindProperty(property) != nullptr;
}

bool Material::HasProperty(int id) const { return HasProperty(Shader::PropertyName(id)); }
float Material::GetFloat(int id) const { return GetFloat(Shader::PropertyName(id)); }
void Material::SetFloat(int id, float value) { SetFloat(Shader::PropertyName(id), value); }
int Material::GetInt(int id) const { return GetInt(Shader::PropertyName(id)); }
void Material::SetInt(int id, int value) { SetInt(Shader::PropertyName(id), value); }
Color Material::GetColor(int id) const { return GetColor(Shader::PropertyName(id)); }
void Material::SetColor(int id, Color value) { SetColor(Shader::PropertyName(id), value); }

Vector4 Material::GetVector(std::string_view property) const { return ValueOr(vectors_, property, Vector4()); }
Vector4 Material::GetVector(int id) const { return GetVector(Shader::PropertyName(id)); }
void Material::SetVector(int id, Vector4 value) { SetVector(Shader::PropertyName(id), value); }
void Material::SetVector(std::string_view property, Vector4 value) {
  Assign(vectors_, property, value, SameVector);
}
Matrix4x4 Material::GetMatrix(std::string_view property) const {
  return ValueOr(matrices_, property, Matrix4x4::identity);
}
void Material::SetMatrix(std::string_view property, const Matrix4x4& value) {
  Assign(matrices_, property, value, SameMatrix);
}
void Material::SetMatrix(int id, const Matrix4x4& value) { SetMatrix(Shader::PropertyName(id), value); }
Ref<Texture> Material::GetTexture(std::string_view property) const { return ValueOr(textures_, property, Ref<Texture>()); }
Ref<Texture> Material::GetTexture(int id) const { return GetTexture(Shader::PropertyName(id)); }
void Material::SetTexture(std::string_view property, Ref<Texture> texture) {
  // Textures count as the same when they are the same object; their contents are not compared.
  Assign(textures_, property, std::move(texture), [](const Ref<Texture>& a, const Ref<Texture>& b) { return a.get() == b.get(); });
}
void Material::SetTexture(int id, Ref<Texture> texture) { SetTexture(Shader::PropertyName(id), std::move(texture)); }
std::shared_ptr<ComputeBuffer> Material::GetBuffer(std::string_view property) const {
  return ValueOr(buffers_, property, std::shared_ptr<ComputeBuffer>());
}
void Material::SetBuffer(std::string_view property, std::shared_ptr<ComputeBuffer> buffer) {
  Assign(buffers_, property, std::move(buffer), SameValue<std::shared_ptr<ComputeBuffer>>);
}
void Material::SetBuffer(int id, std::shared_ptr<ComputeBuffer> buffer) {
  SetBuffer(Shader::PropertyName(id), std::move(buffer));
}

// Prefers the int over the float, the reverse of FindFloat: with int 3 and float 2.5 under one
// name, this gives 3 and FindFloat gives 2.5.
int Material::StateValue(std::string_view property, int fallback) const {
  if (const auto it = ints_.find(property); it != ints_.end()) return it->second;
  if (const auto it = floats_.find(property); it != floats_.end()) {
    const float v = it->second;
    // Converting a float that int cannot hold is undefined, so only values strictly between the
    // bounds are cast: 2.9 gives 2 and -0.5 gives 0. NaN fails both comparisons and yields the
    // fallback.
    return (v > -1.0e6f && v < 1.0e6f) ? static_cast<int>(v) : fallback;
  }
  return fallback;
}

std::optional<Color> Material::FindColor(std::string_view property) const {
  const auto it = colors_.find(property);
  if (it == colors_.end()) return std::nullopt;
  return it->second;
}

// An empty result tells an unset property from one set to 0, which GetFloat cannot do.
std::optional<float> Material::FindFloat(std::string_view property) const {
  if (const auto it = floats_.find(property); it != floats_.end()) return it->second;
  if (const auto it = ints_.find(property); it != ints_.end()) return static_cast<float>(it->second);
  return std::nullopt;
}

std::optional<Vector4> Material::FindVector(std::string_view property) const {
  const auto it = vectors_.find(property);
  if (it == vectors_.end()) return std::nullopt;
  return it->second;
}

// Reads the float map alone: a property set only through SetInt gives 0 here, while FindFloat
// would convert it.
float Material::GetFloat(std::string_view property) const { return ValueOr(floats_, property, 0.0f); }

void Material::SetFloat(std::string_view property, float value) { Assign(floats_, property, value, SameValue<float>); }

int Material::GetInt(std::string_view property) const { return ValueOr(ints_, property, 0); }

void Material::SetInt(std::string_view property, int value) { Assign(ints_, property, value, SameValue<int>); }

Color Material::GetColor(std::string_view property) const {
  return ValueOr(colors_, property, Color(0.0f, 0.0f, 0.0f, 0.0f));
}

void Material::SetColor(std::string_view property, Color value) {
  Assign(colors_, property, value, SameColor);
}

void Material::DisableKeyword(std::string_view keyword) {
  const auto it = keywords_.find(keyword);
  // Disabling a keyword that is not enabled leaves the revision alone, so repeating the call
  // causes no redraw.
  if (it == keywords_.end()) return;
  keywords_.erase(it);
  SceneRevision::Bump();
}

bool Material::IsKeywordEnabled(std::string_view keyword) const { return keywords_.count(keyword) != 0; }

// The set holds the names switched off, so enabling erases and disabling inserts. Both branches
// return early when nothing changed, and the bump is reached only after a real change.
void Material::SetShaderPassEnabled(std::string_view pass, bool enabled) {
  if (enabled) {
    const auto it = disabledPasses_.find(pass);
    if (it == disabledPasses_.end()) return;
    disabledPasses_.erase(it);
  } else if (!disabledPasses_.emplace(pass).second) {
    return;
  }
  SceneRevision::Bump();
}

// A name the shader does not have also reads as enabled, because only the switched-off set is
// consulted.
bool Material::GetShaderPassEnabled(std::string_view pass) const { return disabledPasses_.count(pass) == 0; }

void Material::SetOverrideTag(std::string_view tag, std::string_view value) {
  // Unlike the property setters, this moves the revision even when the tag already holds the same
  // value.
  SceneRevision::Bump();
  tags_.insert_or_assign(std::string(tag), std::string(value));
}

// Looks only at tags set on this material; the shader is not asked.
std::string Material::GetTag(std::string_view tag) const {
  const auto it = tags_.find(tag);
  return it == tags_.end() ? std::string() : it->second;
}

}  // namespace engine
