/*
 * Tracks each live renderer in a registry and manages its material slots. The flags in owned_ stay
 * the same length as materials_, so materials() can tell which slots still need a private copy.
 * Every call here that replaces or hands out changeable materials bumps SceneRevision first.
 */
#include "platform/engine/render/Renderer.h"

#include <utility>

#include "platform/engine/core/SceneRevision.h"
#include "platform/engine/render/InstanceRegistry.h"

namespace engine {

Renderer::Renderer() { internal::InstanceRegistry<Renderer>::Add(this); }

// The default constructor does not run for a copy, so it registers itself. All its slots start
// unowned, even those the original owns, so its first materials() call clones them.
Renderer::Renderer(const Renderer& other)
    : Component(other),
      enabled_(other.enabled_),
      shadowCastingMode_(other.shadowCastingMode_),
      receiveShadows_(other.receiveShadows_),
      renderingLayerMask_(other.renderingLayerMask_),
      materials_(other.materials_),
      owned_(other.materials_.size(), false),
      propertyBlock_(other.propertyBlock_),
      hasPropertyBlock_(other.hasPropertyBlock_),
      sortingOrder_(other.sortingOrder_) {
  internal::InstanceRegistry<Renderer>::Add(this);
}

Renderer::~Renderer() { internal::InstanceRegistry<Renderer>::Remove(this); }

const std::vector<Renderer*>& Renderer::AllRenderers() { return internal::InstanceRegistry<Renderer>::All(); }

void Renderer::SetSharedMaterials(std::vector<Ref<Material>> materials) {
  SceneRevision::Bump();
  // The size must be read before the move below empties the argument.
  owned_.assign(materials.size(), false);
  materials_ = std::move(materials);
}

Ref<Material> Renderer::sharedMaterial() const { return materials_.empty() ? Ref<Material>() : materials_.front(); }

const std::vector<Ref<Material>>& Renderer::materials() {
  SceneRevision::Bump();
  for (size_t i = 0; i < materials_.size(); ++i) {
    // Missing slots stay missing and unowned; owned ones are kept, so repeated calls return the
    // same copies.
    if (owned_[i] || !materials_[i]) continue;
    Ref<Material> copy = Material::CreateCopy(*materials_[i]);
    copy->SetName(materials_[i]->name() + " (Instance)");
    materials_[i] = std::move(copy);
    owned_[i] = true;
  }
  return materials_;
}

void Renderer::SetMaterials(std::vector<Ref<Material>> materials) {
  SceneRevision::Bump();
  owned_.assign(materials.size(), true);
  materials_ = std::move(materials);
}

Ref<Material> Renderer::material() {
  const auto& all = materials();
  return all.empty() ? Ref<Material>() : all.front();
}

}  // namespace engine
