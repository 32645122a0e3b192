#include "platform/engine/render/Renderer.h"

#include <utility>

namespace engine {

void Renderer::SetSharedMaterials(std::vector<Ref<Material>> materials) {
  owned_.assign(materials.size(), false);
  materials_ = std::move(materials);
}

Ref<Material> Renderer::sharedMaterial() const { return materials_.empty() ? Ref<Material>() : materials_.front(); }

const std::vector<Ref<Material>>& Renderer::materials() {
  for (size_t i = 0; i < materials_.size(); ++i) {
    if (owned_[i] || !materials_[i]) continue;
    Ref<Material> copy = Material::CreateCopy(*materials_[i]);
    copy->SetName(materials_[i]->name() + " (Instance)");
    materials_[i] = std::move(copy);
    owned_[i] = true;
  }
  return materials_;
}

void Renderer::SetMaterials(std::vector<Ref<Material>> materials) {
  owned_.assign(materials.size(), true);
  materials_ = std::move(materials);
}

Ref<Material> Renderer::material() {
  const auto& all = materials();
  return all.empty() ? Ref<Material>() : all.front();
}

}  // namespace engine
