/*
 * Turns a material's resource file into a live Material in two stages. The JSON is first read into
 * a private asset object whose field lists tie keys to members, then Load replays that data onto a
 * freshly created material. The asset only serves as input and the material is the sole result.
 */
#include "platform/engine/render/MaterialResource.h"

#include <string>
#include <tuple>
#include <vector>

#include "platform/engine/base/JsonField.h"
#include "platform/engine/base/JsonMathFields.h"
#include "platform/engine/core/Resources.h"
#include "platform/engine/core/ScriptableObject.h"

namespace engine {

namespace {

// Colours are a list of pairs, not a map: Load applies them in list order, so a name given twice
// is set twice.
struct NamedColor {
  std::string name;
  Color value;
  static constexpr auto JsonFields() {
    return std::tuple{JsonField("name", &NamedColor::name), JsonField("value", &NamedColor::value)};
  }
};

struct NamedFloat {
  std::string name;
  float value = 0.0f;
  static constexpr auto JsonFields() {
    return std::tuple{JsonField("name", &NamedFloat::name), JsonField("value", &NamedFloat::value)};
  }
};

// The resource file's content.
class MaterialAsset : public ScriptableObject {
 public:
  std::string shader;
  // Load passes this on unconditionally, so a value the reading leaves untouched still reaches the
  // material as the geometry queue.
  int renderQueue = Material::kGeometryQueue;
  std::vector<NamedColor> colors;
  std::vector<NamedFloat> floats;
  std::vector<std::string> keywords;

  static constexpr auto JsonFields() {
    return std::tuple{JsonField("shader", &MaterialAsset::shader),
                      JsonField("renderQueue", &MaterialAsset::renderQueue),
                      JsonField("colors", &MaterialAsset::colors), JsonField("floats", &MaterialAsset::floats),
                      JsonField("keywords", &MaterialAsset::keywords)};
  }
};

}  // namespace

Ref<Material> MaterialResource::Load(std::string_view path) {
  const Ref<MaterialAsset> asset = Resources::Load<MaterialAsset>(path);
  // Returns before Material::Create, so a failed load leaves no half-made material behind.
  if (!asset) return Ref<Material>();
  Ref<Material> material = Material::Create(asset->shader);
  material->SetName(asset->name());
  material->SetRenderQueue(asset->renderQueue);
  for (const NamedColor& c : asset->colors) material->SetColor(c.name, c.value);
  for (const NamedFloat& f : asset->floats) material->SetFloat(f.name, f.value);
  for (const std::string& k : asset->keywords) material->EnableKeyword(k);
  return material;
}

}  // namespace engine
