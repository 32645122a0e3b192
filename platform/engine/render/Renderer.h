#pragma once
// Base of the components that draw their game object. Plain data: an enabled flag (a disabled
// renderer is not drawn), one material per sub-mesh slot and an optional property block whose
// values override the materials' when drawing. Main thread only.
//
// Materials follow the engine's two views: sharedMaterials are the assigned materials as they
// are (possibly shared with other renderers); reading materials() first gives every slot that
// still holds a shared material a copy of its own ("<name> (Instance)"), so changing what it
// returns changes this renderer alone.

#include <cstdint>
#include <vector>

#include "platform/engine/core/SceneRevision.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/MaterialPropertyBlock.h"
#include "platform/engine/render/ShadowCastingMode.h"

namespace engine {

class Renderer : public Component {
 public:
  ~Renderer() override;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    SceneRevision::Bump();
  }
  // Rendering layers (bit per layer; the first by default) that render-pipeline filters test.
  uint32_t renderingLayerMask() const { return renderingLayerMask_; }
  void SetRenderingLayerMask(uint32_t mask) {
    if (renderingLayerMask_ == mask) return;
    renderingLayerMask_ = mask;
    SceneRevision::Bump();
  }

  // Shadow settings (On and true by default), stored only: nothing here draws shadows.
  ShadowCastingMode shadowCastingMode() const { return shadowCastingMode_; }
  void SetShadowCastingMode(ShadowCastingMode mode) { shadowCastingMode_ = mode; SceneRevision::Bump(); }
  bool receiveShadows() const { return receiveShadows_; }
  void SetReceiveShadows(bool value) { receiveShadows_ = value; SceneRevision::Bump(); }

  const std::vector<Ref<Material>>& sharedMaterials() const { return materials_; }
  // Slots may be missing (drawn with the error material).
  void SetSharedMaterials(std::vector<Ref<Material>> materials);
  // The first slot, or missing when there is none.
  Ref<Material> sharedMaterial() const;
  // The slots, each first made this renderer's own copy if it is not yet (see above).
  const std::vector<Ref<Material>>& materials();
  // Assigns the slots as this renderer's own materials (no copies made later).
  void SetMaterials(std::vector<Ref<Material>> materials);
  // materials()[0], or missing when there is no slot.
  Ref<Material> material();

  void SetPropertyBlock(const MaterialPropertyBlock& block) {
    propertyBlock_ = block;
    hasPropertyBlock_ = true;
    SceneRevision::Bump();
  }
  // Copies the renderer's block into block (an empty block when it has none).
  void GetPropertyBlock(MaterialPropertyBlock& block) const { block = propertyBlock_; }
  bool HasPropertyBlock() const { return hasPropertyBlock_ && !propertyBlock_.isEmpty(); }
  // The block drawing applies, or null when there is none (no copy, for the render step).
  const MaterialPropertyBlock* propertyBlock() const { return HasPropertyBlock() ? &propertyBlock_ : nullptr; }

  // Order among the renderers of one render queue (0 by default): a lower order draws first, and
  // the distance orders renderers of equal order.
  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int value) {
    if (sortingOrder_ == value) return;
    sortingOrder_ = value;
    SceneRevision::Bump();
  }

  // Every renderer alive, in creation order (the render step walks it each frame).
  static const std::vector<Renderer*>& AllRenderers();

 protected:
  Renderer();
  // Copies the settings: the copy shares the original's materials (owning none) and its block.
  Renderer(const Renderer& other);

 private:
  bool enabled_ = true;
  ShadowCastingMode shadowCastingMode_ = ShadowCastingMode::On;
  bool receiveShadows_ = true;
  uint32_t renderingLayerMask_ = 1;
  std::vector<Ref<Material>> materials_;
  std::vector<bool> owned_;  // parallel to materials_: the slot holds this renderer's own copy
  MaterialPropertyBlock propertyBlock_;
  bool hasPropertyBlock_ = false;
  int sortingOrder_ = 0;
};

}  // namespace engine
